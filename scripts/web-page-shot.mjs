// The README's picture of the page: headless chromium at 1280x760 (the picture at 1x with black around it),
// the hair board waiting for a click, written to docs/web-page.png. Needs `make web` first.
//   node scripts/web-page-shot.mjs
import { join } from 'node:path';
import { Checks, SOURCE_DIR, awaitLine, openPage, screenToPage, startBrowser } from '../tests/shared/harness.mjs';

const checks = new Checks('the page\'s picture', 120);
await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, join(SOURCE_DIR, 'build-web/site'));
  const session = await openPage(browser, url, { query: '?trace=1', viewport: { width: 1280, height: 760 } });
  const { page } = session;
  await awaitLine(session, /begin FaceShapeBoard/, 60);
  for (const [x, y] of [[365, 200], [380, 315]]) {
    await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000 });
    const at = await screenToPage(page, x, y);
    await page.mouse.click(at.x, at.y, { delay: 60 });
  }
  await awaitLine(session, /begin SelectionBoard2/, 20);
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000 });
  const at = await screenToPage(page, 452, 250);
  await page.mouse.move(at.x, at.y);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(SOURCE_DIR, 'docs/web-page.png') });
  checks.ok(true, 'docs/web-page.png written');
});
