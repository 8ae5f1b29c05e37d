// FACE.DAT in the browser's storage: a run played by an input script (?input=) writes it; it is the headless
// run's FACE.DAT to the byte, it survives a reload, the page offers it for download, and a browser with empty
// storage has none. A browser whose storage is full says the face could not be kept, and still offers it.
//   node face_dat_storage.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, awaitState, fastIntroAgain, openPage, parseArgs, runHeadless, startBrowser,
} from '../shared/harness.mjs';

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

  // Beside the rest, a browser whose storage for the page is full, playing the same script.
  const route = (page) => page.route('**/scripts/run.txt', (r) => r.fulfill({ body: script, contentType: 'text/plain' }));
  const full = await openPage(browser, url, {
    query: '?trace=1&input=scripts/run.txt',
    fastIntro: true,
    before: async (page) => {
      await route(page);
      await page.addInitScript(() => {
        const piece = 'x'.repeat(1 << 18);
        try {
          for (let i = 0; ; ++i) localStorage.setItem(`filler${i}`, piece);
        } catch {
          // full
        }
        try {
          for (let i = 0; ; ++i) localStorage.setItem(`small${i}`, 'x'.repeat(64));
        } catch {
          // full to the last byte
        }
      });
    },
  });
  const fullDone = (async () => {
    await awaitLine(full, /write FACE\.DAT/, 90);
    await full.page.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
    const said = await full.page.textContent('#message');
    checks.ok(/FACE\.DAT could not be kept/.test(said), 'a full storage: the page says the face could not be kept', said);
    const [download] = await Promise.all([full.page.waitForEvent('download', { timeout: 5000 }), full.page.click('#facedat')]);
    checks.equal(readFileSync(await download.path(), 'latin1'), want, 'and still offers it for download');
    await full.context.close();
  })();

  // A first tab whose FACE.DAT is in the storage; then a second tab's run writes its own.
  const first = await openPage(browser, url);
  await awaitState(first.page, 'running', 30);
  await first.page.evaluate(() => localStorage.setItem('ri3plus:FACE.DAT', 'the first tab\'s outline\r\n'));
  // Its run on the fast clock; the reload below on the real one.
  const session = await openPage(browser, url, {
    query: '?trace=1&input=scripts/run.txt',
    context: first.context,
    fastLater: true,
    before: route,
  });
  await fastIntroAgain(session.page);
  await awaitLine(session, /write FACE\.DAT/, 90);
  await session.page.waitForFunction(() => window.ri3plus.faceDat() !== null && window.ri3plus.faceDat().length > 40,
                                     null, { timeout: 10000 });
  checks.equal(await session.page.evaluate(() => window.ri3plus.faceDat()), want, 'the script\'s run wrote the headless run\'s FACE.DAT');
  await session.page.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
  checks.ok(/another tab wrote is replaced/.test(await session.page.textContent('#message')),
            'the second tab says the first one\'s FACE.DAT is replaced', await session.page.textContent('#message'));
  await first.page.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
  checks.ok(/Another tab of the game wrote FACE\.DAT/.test(await first.page.textContent('#message')) &&
            (await first.page.evaluate(() => window.ri3plus.faceDat())) === want,
            'and the first tab says so too, and has the new one', await first.page.textContent('#message'));
  await first.page.close();

  // A reload without the script: the game has not come to the face shape board yet, the stored file is there.
  await session.page.goto(url);
  await awaitState(session.page, 'running', 30);
  checks.equal(await session.page.evaluate(() => window.ri3plus.faceDat()), want, 'FACE.DAT survives the reload');
  let offered = null;
  if (await session.page.isVisible('#facedat')) {
    const [download] = await Promise.all([session.page.waitForEvent('download', { timeout: 5000 }),
                                          session.page.click('#facedat')]);
    offered = { name: download.suggestedFilename(), text: readFileSync(await download.path(), 'latin1') };
  }
  checks.ok(offered !== null && offered.name === 'FACE.DAT' && offered.text === want,
            'the FACE.DAT button downloads that FACE.DAT', JSON.stringify(offered && offered.name));
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));
  await fullDone;
});
