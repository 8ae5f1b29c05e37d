// The page says clearly when it cannot run: no WebAssembly in the browser, the game's code or its data files
// not to be had from the server. Each leaves the page in state "failed" with its message on the page.
//   node load_failures.mjs --site DIR
import { Checks, openPage, parseArgs, startBrowser } from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the page\'s load failures', 90);

const cases = [
  { what: 'a browser without WebAssembly', message: /cannot run WebAssembly/,
    before: (page) => page.addInitScript(() => { delete window.WebAssembly; }) },
  { what: 'the game\'s code missing', message: /could not be loaded: ri3plus\.wasm: 404/,
    before: (page) => page.route('**/ri3plus.wasm', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the data set missing', message: /could not be loaded: data\.bin: 404/,
    before: (page) => page.route('**/data.bin', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the data set cut short', message: /data\.bin has 1000 bytes, not \d+/,
    before: (page) => page.route('**/data.bin', (route) => route.fulfill({ status: 200, body: Buffer.alloc(1000) })) },
  { what: 'an input script not to be found', query: '?input=nowhere.txt', message: /input script nowhere\.txt: 404/ },
];

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  for (const c of cases) {
    const session = await openPage(browser, url, { query: c.query || '', before: c.before || (async () => {}) });
    await session.page.waitForFunction(() => window.ri3plus.state() !== 'loading', null, { timeout: 20000 });
    const state = await session.page.evaluate(() => window.ri3plus.state());
    const text = await session.page.textContent('#message');
    checks.ok(state === 'failed' && c.message.test(text) && (await session.page.isVisible('#messages')),
              `${c.what}: the page says so`, `state ${state}, "${text}"`);
    await session.context.close();
  }
});
