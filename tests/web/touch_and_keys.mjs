// The page's own controls on a real board: on a touch screen a tap is a left click (the face shape board's
// widen button takes it); F11 puts the picture in fullscreen, filling the screen, and takes it out again; the
// page's cursor is hidden over the canvas.
//   node touch_and_keys.mjs --site DIR
import { Checks, awaitLine, openPage, parseArgs, screenToPage, startBrowser } from './harness.mjs';

const args = parseArgs();
const checks = new Checks('touch and keys', 120);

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
  const full = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { w: r.width, h: r.height, sw: window.innerWidth, sh: window.innerHeight };
  });
  checks.ok((Math.abs(full.w - full.sw) <= 1 || Math.abs(full.h - full.sh) <= 1) && full.w <= full.sw && full.h <= full.sh,
            'in fullscreen the picture fills the screen', JSON.stringify(full));
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 })
    .then(() => checks.ok(true, 'F11 again leaves fullscreen'), () => checks.ok(false, 'F11 again leaves fullscreen'));
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));
});
