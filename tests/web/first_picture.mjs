// The game's first picture is drawn as the game presents it, not at the browser's next animation frame: in a
// page whose animation frames never come, the page still hears of it (the `ri3plus-first-frame` mark it makes
// when a frame is handed over), with no error.
//   node first_picture.mjs --site DIR
import { Checks, openPage, parseArgs, startBrowser } from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the first picture at once', 60);

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  const session = await openPage(browser, url, {
    before: (page) => page.addInitScript(() => {
      window.requestAnimationFrame = () => 0;  // asked for, never given
    }),
  });
  const { page } = session;
  // Looked at on a timer: a wait that polls at animation frames would never look.
  await page.waitForFunction(() => performance.getEntriesByName('ri3plus-first-frame').length > 0, null,
                             { timeout: 30000, polling: 100 });
  checks.equal(await page.evaluate(() => window.ri3plus.state()), 'running', 'without animation frames, the game ' +
               'runs and the page has its first picture');
  checks.equal(session.errors.length, 0, 'no errors on the console', session.errors.join('\n'));
});
