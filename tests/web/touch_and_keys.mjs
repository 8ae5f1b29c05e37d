// The page's own controls on a real board: on a touch screen a tap is a left click (the face shape board's
// widen button takes it); F11 puts the picture in fullscreen, filling the screen, and takes it out again; the
// page's cursor is hidden over the canvas; a mouse press let go outside the canvas reaches the game as a
// release (the run's recording ends with the button up). Then three whole runs at once, through the choices of an input
// script, each giving the headless run's FACE.DAT and grade: by taps on a phone (390x844, three device pixels
// a CSS pixel); by the keyboard alone (the arrows held into the corner, then taps of the arrows and of Shift
// with them to each place, Enter to click, Space to end the result, the run to its end, its recording
// replayed headless to the same FACE.DAT); and by a gamepad alone, scripted through navigator.getGamepads (a
// press of the d-pad steps 8 pixels, the stick steers to each place, A clicks, B ends the result; its
// recording replayed too).
//   node touch_and_keys.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, awaitState, fastIntroAgain, openPage, parseArgs, runHeadless, screenToPage, scriptClicks, startBrowser,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('touch and keys', 280);

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  const session = await openPage(browser, url, { query: '?trace=1', viewport: { width: 800, height: 640 }, hasTouch: true,
                                                fastIntro: true });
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

  const script = readFileSync(args.script, 'latin1');
  const headless = runHeadless(checks, args, args.data, script);
  if (headless.code !== 0) checks.fatal(`the headless run failed (${headless.code}): ${headless.err.slice(-300)}`);
  const wantFaceDat = readFileSync(join(headless.dir, 'data/FACE.DAT'), 'latin1');
  const wantGrade = headless.err.match(/open LV[A-E]\.SPR/)[0];
  const clicks = scriptClicks(script).slice(0, -1);  // the last click ends the result
  const idle = (page) => page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 60000, polling: 20 });
  const pointer = (page) => page.evaluate(() => window.ri3plus.pointer());
  const point = (p) => p.join(',');

  // After the last board: the shaded face and the result's start on the fast clock, to the animation.
  const toTheResult = (page) => fastIntroAgain(page, /open ANI3\.SPR$/);

  // The grade and FACE.DAT of a run played up to its result; `ended`: it was played to its end, and its
  // recording replays headless to the same FACE.DAT.
  async function sameAsHeadless(session, how, ended) {
    await awaitLine(session, /open LV[A-E]\.SPR/, 30);
    checks.equal(session.lines.find((l) => /open LV[A-E]\.SPR/.test(l)).match(/open LV[A-E]\.SPR/)[0], wantGrade,
                 `a run ${how}: the headless run's grade`);
    checks.equal(await session.page.evaluate(() => window.ri3plus.faceDat()), wantFaceDat, 'and its FACE.DAT');
    if (ended) {
      // The still credit screen and the farewell on the fast clock: nothing here is about their time.
      await fastIntroAgain(session.page);
      await awaitState(session.page, 'ended', 60);
      checks.equal(await session.page.evaluate(() => window.ri3plus.exitCode()), 0, 'and it ends with exit status 0');
      const recording = await session.page.evaluate(() => window.ri3plus.recording());
      const replay = runHeadless(checks, args, args.data, recording);
      checks.ok(replay.code === 0 && readFileSync(join(replay.dir, 'data/FACE.DAT'), 'latin1') === wantFaceDat,
                `its recording replays headless to the same FACE.DAT (${replay.code})`);
    }
    checks.ok(session.errors.length === 0, `no console errors in the run ${how}`, session.errors.join(' | '));
  }

  // A whole run by taps on a phone.
  async function byTaps() {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                               hasTouch: true, isMobile: true });
    const phone = await openPage(browser, url, { query: '?trace=1', context, fastIntro: true });
    for (const { x, y } of clicks) {
      await idle(phone.page);
      const at = await screenToPage(phone.page, x, y);
      await phone.page.touchscreen.tap(at.x, at.y);
    }
    await toTheResult(phone.page);
    await sameAsHeadless(phone, 'by taps on a phone', false);
    await context.close();  // its result's animation would play on until the test ends
  }

  // A whole run by the keyboard alone.
  async function byKeys() {
    const session = await openPage(browser, url, { query: '?trace=1', viewport: { width: 800, height: 640 }, fastIntro: true });
    const { page } = session;
    await awaitLine(session, /begin FaceShapeBoard/, 60);
    await idle(page);
    await page.keyboard.down('ArrowLeft');
    await page.keyboard.down('ArrowUp');
    await page.waitForTimeout(1600);
    await page.keyboard.up('ArrowLeft');
    await page.keyboard.up('ArrowUp');
    checks.equal(point(await pointer(page)), '0,0', 'the arrows held glide the arrow into the corner');
    let [x, y] = [0, 0];
    let steps = true;
    for (const click of clicks) {
      for (const [d, plus, minus] of [[click.x - x, 'ArrowRight', 'ArrowLeft'], [click.y - y, 'ArrowDown', 'ArrowUp']]) {
        const key = d < 0 ? minus : plus;
        for (let i = 0; i < Math.floor(Math.abs(d) / 8); ++i) await page.keyboard.press(key);
        for (let i = 0; i < Math.abs(d) % 8; ++i) await page.keyboard.press(`Shift+${key}`);
      }
      [x, y] = [click.x, click.y];
      const at = await pointer(page);
      if (at[0] !== x || at[1] !== y) steps = false;
      await idle(page);
      await page.keyboard.press('Enter', { delay: 60 });
    }
    await toTheResult(page);
    checks.ok(steps, 'each tap of an arrow steps 8 pixels, with Shift 1');
    await awaitLine(session, /open ANI3\.SPR/, 30);
    await page.waitForTimeout(300);
    await page.keyboard.press(' ', { delay: 60 });
    await sameAsHeadless(session, 'by the keyboard alone', true);
  }

  // A whole run by a gamepad alone: the page reads it as it reads a real one, and this test holds its
  // buttons and tilts its stick, steering to each place by where the page says the arrow is.
  async function byPad() {
    const session = await openPage(browser, url, {
      query: '?trace=1', viewport: { width: 800, height: 640 }, fastIntro: true,
      before: (page) => page.addInitScript(() => {
        const pad = { id: 'RI3+ test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                      axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
        window.testPad = pad;
        Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => [pad, null, null, null] });
      }),
    });
    const { page } = session;
    const button = (i, pressed) => page.evaluate(([i, pressed]) => {
      window.testPad.buttons[i].pressed = pressed;
      window.testPad.buttons[i].value = pressed ? 1 : 0;
    }, [i, pressed]);
    const tilt = (x, y) => page.evaluate(([x, y]) => { window.testPad.axes[0] = x; window.testPad.axes[1] = y; }, [x, y]);
    const press = async (i) => {
      await button(i, true);
      await page.waitForTimeout(80);
      await button(i, false);
      await page.waitForTimeout(40);
    };
    await awaitLine(session, /begin FaceShapeBoard/, 60);
    await idle(page);
    const from = await pointer(page);
    await press(15);  // the d-pad's right
    const stepped = await pointer(page);
    checks.equal(point(stepped), point([from[0] + 8, from[1]]), 'a press of the d-pad steps the arrow 8 pixels');
    // Past the dead zone by the square root of the way left: the speed falls with the distance.
    const lean = (d) => (d === 0 ? 0 : Math.sign(d) * (0.25 + 0.75 * Math.min(1, Math.sqrt(Math.abs(d) / 80))));
    let steered = true;
    for (const click of clicks) {
      const until = Date.now() + 20000;
      for (;;) {
        const [x, y] = await pointer(page);
        if (x === click.x && y === click.y) break;
        if (Date.now() > until) {
          steered = false;
          break;
        }
        await tilt(lean(click.x - x), lean(click.y - y));
      }
      await tilt(0, 0);
      await idle(page);
      await press(0);  // A
    }
    await toTheResult(page);
    checks.ok(steered, 'the stick brings the arrow to each place');
    await awaitLine(session, /open ANI3\.SPR/, 30);
    await page.waitForTimeout(300);
    await press(1);  // B
    await sameAsHeadless(session, 'by a gamepad alone', true);
  }

  await Promise.all([byTaps(), byKeys(), byPad()]);
});
