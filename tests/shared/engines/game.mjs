// The game's page in a tab of any engine (engines/engines.mjs), seen through the tests' hook
// (engines/hook.js): its console lines, its state, the player's clicks once it waits, the page's own
// controls clicked where they are, the picture and the downloads.
import { decodePng, screenToPage } from '../harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `fn(arg)` in the page until it gives something truthy; returns it.
export async function waitFor(tab, fn, arg, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    let value;
    try {
      value = await tab.evaluate(fn, arg);
    } catch (error) {
      // a page being replaced has no context for a moment
      if (Date.now() > end) throw error;
    }
    if (value) return value;
    if (Date.now() > end) throw new Error(`FAIL: ${what || fn.toString()} not within ${seconds} s`);
    await sleep(50);
  }
}

export const lineCount = (tab) => tab.evaluate(() => (window.ri3test ? window.ri3test.lines.length : 0));
export const lines = (tab, from = 0) => tab.evaluate((f) => window.ri3test.lines.slice(f), from);
export const errors = (tab) => tab.evaluate(() => window.ri3test.errors);

// Waits until a console line (from the `from`th on) matches; returns it.
export async function awaitLine(tab, pattern, seconds, from = 0) {
  const found = await waitFor(tab, ({ source, flags, from }) => {
    const re = new RegExp(source, flags);
    return window.ri3test && window.ri3test.lines.slice(from).find((l) => re.test(l));
  }, { source: pattern.source, flags: pattern.flags, from }, seconds, `a console line like ${pattern}`);
  return found;
}

export function awaitState(tab, want, seconds) {
  return waitFor(tab, (s) => window.ri3plus && window.ri3plus.state() === s, want, seconds, `the state ${want}`);
}

// Where a screen pixel's centre is in the page: the harness's, which asks a tab as it asks any page.
export { screenToPage };

// A player's click on screen pixel (x, y), once the game waits for one: the button is let go only once the page
// has seen it pressed, and the click is done once the page has seen it let go. (A driver may answer before the
// page has its events: on busy cores a press and its release came to the page together, and the game, waking
// after both, saw no click; or the next click came while it still showed itself waiting as before.) The game
// takes each event in the task that brings it, so what the page has seen, the game has.
export async function clickWhenIdle(tab, x, y, seconds = 30) {
  await waitFor(tab, () => window.ri3plus.idle(), null, seconds, 'the game waiting for a click');
  const at = await screenToPage(tab, x, y);
  const seen = await tab.evaluate(() => ({ ...window.ri3test.pointer }));
  await (tab.mouseDownOn ? tab.mouseDownOn('#screen', at) : tab.mouseDown(at.x, at.y));
  await waitFor(tab, (n) => window.ri3test.pointer.presses > n, seen.presses, 10, 'the page seeing the press');
  await sleep(60);
  await tab.mouseUp();
  await waitFor(tab, (n) => window.ri3test.pointer.releases > n, seen.releases, 10, 'the page seeing the release');
}

// A real click in the middle of the element `selector`; false when it is not shown.
export async function clickElement(tab, selector) {
  const at = await tab.evaluate((s) => {
    const e = document.querySelector(s);
    if (!e || !e.offsetParent) return null;
    const r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);
  if (!at) return false;
  await tab.click(at.x, at.y);
  return true;
}

export async function picture(tab) {
  const dataUrl = await tab.evaluate(() => window.ri3plus.picture());
  return decodePng(Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

// The downloads offered so far: [{ name, type, size }]; bytes(i) reads the ith once it is read back.
export const downloads = (tab) => tab.evaluate(() => window.ri3test.downloads.map(({ name, type, size, error }) =>
  ({ name, type, size, error })));
export async function awaitDownload(tab, from, seconds = 10) {
  await waitFor(tab, (f) => window.ri3test.downloads.length > f && window.ri3test.downloads[f].size >= 0, from,
                seconds, 'a download');
  const [entry] = await tab.evaluate((f) => {
    const { name, type, size, base64, error } = window.ri3test.downloads[f];
    return [{ name, type, size, base64, error }];
  }, from);
  return { ...entry, bytes: Buffer.from(entry.base64 || '', 'base64') };
}
export const downloadCount = (tab) => tab.evaluate(() => window.ri3test.downloads.length);
