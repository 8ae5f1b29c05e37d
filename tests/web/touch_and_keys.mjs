// The page's own controls on a real board: on a touch screen a tap is a left click (the face shape board's
// widen button takes it); F11 puts the picture in fullscreen, filling the screen, and takes it out again; the
// page's cursor is hidden over the canvas; a mouse press let go outside the canvas reaches the game as a
// release (the run's recording ends with the button up). Then a whole run by taps on a phone (390x844, three device pixels a
// CSS pixel), through the choices of an input script: the headless run's FACE.DAT and grade.
//   node touch_and_keys.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, openPage, parseArgs, runHeadless, screenToPage, scriptClicks, startBrowser,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('touch and keys', 200);

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  const session = await openPage(browser, url, { query: '?trace=1', viewport: { width: 800, height: 640 }, hasTouch: true });
  const { page } = session;
  checks.equal(await page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor), 'none',
               'the page\'s cursor is hidden over the canvas');
  await awaitLine(session, /begin FaceShapeBoard/, 60);
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });

  // A real touch on the screen: the browser makes the pointer events of a finger.
  const at = await screenToPage(page, 365, 200);
  const before = session.lines.length;
  await page.touchscreen.tap(at.x, at.y);
  await awaitLine(session, /open BOARD1a\.SPR/, 10, before)
    .then(() => checks.ok(true, 'a tap on the widen button widens the face'),
          () => checks.ok(false, 'a tap on the widen button widens the face'));

  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 })
    .then(() => checks.ok(true, 'F11 shows the picture in fullscreen'),
          () => checks.ok(false, 'F11 shows the picture in fullscreen'));
  // The page lays the picture out again once the fullscreen change is seen.
  const fills = () => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const [sw, sh] = [window.innerWidth, window.innerHeight];
    return (Math.abs(r.width - sw) <= 1 || Math.abs(r.height - sh) <= 1) && r.width <= sw + 0.5 && r.height <= sh + 0.5;
  };
  await page.waitForFunction(fills, null, { timeout: 5000 }).catch(() => {});
  const full = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { w: r.width, h: r.height, sw: window.innerWidth, sh: window.innerHeight };
  });
  checks.ok(await page.evaluate(fills), 'in fullscreen the picture fills the screen', JSON.stringify(full));
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 })
    .then(() => checks.ok(true, 'F11 again leaves fullscreen'), () => checks.ok(false, 'F11 again leaves fullscreen'));

  // A press on the canvas, let go over the bar below it.
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });
  const inert = await screenToPage(page, 40, 40);
  await page.mouse.move(inert.x, inert.y);
  await page.mouse.down();
  await page.waitForTimeout(100);
  const bar = await page.evaluate(() => {
    const r = document.getElementById('bar').getBoundingClientRect();
    return { x: r.left + 5, y: r.top + r.height / 2 };
  });
  await page.mouse.move(bar.x, bar.y, { steps: 5 });
  await page.mouse.up();
  await page.waitForTimeout(300);
  await page.click('#pause');
  await page.click('#again');
  await page.waitForFunction(() => window.ri3plus.recording() !== null, null, { timeout: 10000 });
  const states = (await page.evaluate(() => window.ri3plus.recording())).split('\n')
    .map((l) => l.trim().split(' ')).filter((w) => w.length >= 3 && /^\d+$/.test(w[0]));
  const pressed = states.findIndex((w) => (Number(w[3] || 0) & 1) === 1);
  const last = states[states.length - 1];
  checks.ok(pressed >= 0 && (Number(last[3] || 0) & 1) === 0,
            'a press let go outside the canvas reaches the game as a release', JSON.stringify(states.slice(-3)));
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));
  await session.context.close();

  // A whole run by taps on a phone.
  const script = readFileSync(args.script, 'latin1');
  const headless = runHeadless(checks, args, args.data, script);
  if (headless.code !== 0) checks.fatal(`the headless run failed (${headless.code}): ${headless.err.slice(-300)}`);
  const wantFaceDat = readFileSync(join(headless.dir, 'data/FACE.DAT'), 'latin1');
  const wantGrade = headless.err.match(/open LV[A-E]\.SPR/)[0];
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             hasTouch: true, isMobile: true });
  const phone = await openPage(browser, url, { query: '?trace=1', context });
  for (const { x, y } of scriptClicks(script).slice(0, -1)) {  // the last click ends the result
    await phone.page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 60000, polling: 20 });
    const at = await screenToPage(phone.page, x, y);
    await phone.page.touchscreen.tap(at.x, at.y);
  }
  await awaitLine(phone, /open LV[A-E]\.SPR/, 30);
  checks.equal(phone.lines.find((l) => /open LV[A-E]\.SPR/.test(l)).match(/open LV[A-E]\.SPR/)[0], wantGrade,
               'a run by taps on a phone: the headless run\'s grade');
  checks.equal(await phone.page.evaluate(() => window.ri3plus.faceDat()), wantFaceDat, 'and its FACE.DAT');
  checks.ok(phone.errors.length === 0, 'no console errors on the phone', phone.errors.join(' | '));
});
