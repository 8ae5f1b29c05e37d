// FACE.DAT in the browser's storage: a run played by an input script (?input=) writes it; it is the headless
// run's FACE.DAT to the byte, it survives a reload, the page offers it for download, and a browser with empty
// storage has none.
//   node face_dat_storage.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Checks, awaitLine, awaitState, openPage, parseArgs, runHeadless, startBrowser } from './harness.mjs';

const args = parseArgs();
const checks = new Checks('FACE.DAT across a reload', 180);

await checks.run(async () => {
  const script = readFileSync(args.script, 'latin1');
  const headless = runHeadless(checks, args, args.data, script);
  if (headless.code !== 0) checks.fatal(`the headless run failed (${headless.code}): ${headless.err.slice(-300)}`);
  const want = readFileSync(join(headless.dir, 'data/FACE.DAT'), 'latin1');

  const { browser, url } = await startBrowser(checks, args.site);
  const fresh = await openPage(browser, url);
  await awaitState(fresh.page, 'running', 30);
  checks.equal(await fresh.page.evaluate(() => window.ri3plus.faceDat()), null, 'a browser with empty storage has no FACE.DAT');
  checks.ok(!(await fresh.page.isVisible('#facedat')), 'and offers none for download');
  await fresh.context.close();

  const session = await openPage(browser, url, {
    query: '?trace=1&input=scripts/run.txt',
    before: (page) => page.route('**/scripts/run.txt', (route) => route.fulfill({ body: script, contentType: 'text/plain' })),
  });
  await awaitLine(session, /write FACE\.DAT/, 90);
  await session.page.waitForFunction(() => window.ri3plus.faceDat() !== null, null, { timeout: 10000 });
  checks.equal(await session.page.evaluate(() => window.ri3plus.faceDat()), want, 'the script\'s run wrote the headless run\'s FACE.DAT');

  // A reload without the script: the game has not come to the face shape board yet, the stored file is there.
  await session.page.goto(url);
  await awaitState(session.page, 'running', 30);
  checks.equal(await session.page.evaluate(() => window.ri3plus.faceDat()), want, 'FACE.DAT survives the reload');
  const offered = await session.page.evaluate(async () => {
    const link = document.getElementById('facedat');
    if (link.hidden) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    return { name: link.download, text: String.fromCharCode(...bytes) };
  });
  checks.ok(offered !== null && offered.name === 'FACE.DAT' && offered.text === want,
            'the page offers that FACE.DAT for download', JSON.stringify(offered && offered.name));
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));
});
