// The page offline and installable: its manifest (name, the game's icons, standalone, the AppStream id) as
// the browser reads it; the offline copy holds every file the first visit loaded (each of the page's modules
// too); after a first visit a repeat one transfers only what changed (the server answers 304); then with the
// network cut a reload still plays the game to the face shape board. One copy a build: a new build whose
// install is cut (its code does not come) leaves the old copy whole, and a page the server gave whose code
// fails to come says so instead of taking the old copy's code; offline, the page and its code are the old
// build's, every file; once the new build installs whole it is the one copy.
//   node offline.mjs --site DIR
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { serve } from '../../web/serve.mjs';
import { Checks, awaitLine, awaitState, openPage, parseArgs, startBrowser, tempDir } from '../shared/harness.mjs';

// The page's copies in the browser's cache, and the files of the one there is.
const copies = (page) => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('ri3plus')));
// Until `condition(page)` (in the page; async) holds, for at most 20 s.
async function until(page, condition, what) {
  const end = Date.now() + 20000;
  while (!(await page.evaluate(condition))) {
    if (Date.now() > end) checks.fatal(`${what}: not within 20 s`);
    await page.waitForTimeout(200);
  }
}
const copyFiles = (page) => page.evaluate(async () => {
  const names = (await caches.keys()).filter((n) => n.startsWith('ri3plus'));
  return names.length === 1 ? (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname) : [];
});

const args = parseArgs();
const checks = new Checks('the page offline', 200);

await checks.run(async () => {
  const { browser, url, server } = await startBrowser(checks, args.site);
  const loaded = new Set();
  const session = await openPage(browser, url, {
    query: '?trace=1',
    fastIntro: true,
    before: async (page) => page.on('request', (request) => {
      const u = new URL(request.url());
      if (u.origin === new URL(url).origin) loaded.add(request.isNavigationRequest() ? '/index.html' : u.pathname);
    }),
  });
  const { page, context } = session;
  await awaitState(page, 'running', 30);

  // The manifest as the browser has it.
  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  const parsed = JSON.parse(manifest.data || '{}');
  checks.ok(manifest.errors.length === 0, 'the manifest parses without errors', JSON.stringify(manifest.errors));
  checks.ok(parsed.display === 'standalone' && /RI3\+/.test(parsed.name) && parsed.short_name === 'RI3+',
            'the manifest: name, standalone display', manifest.data);
  checks.ok(new URL(manifest.url).pathname === '/manifest.webmanifest' && /io\.github\.ri3plus\.ri3plus/.test(parsed.id),
            'the manifest has the AppStream id', parsed.id);
  for (const icon of parsed.icons) {
    const response = await page.request.get(new URL(icon.src, manifest.url).href);
    const bytes = await response.body();
    const isPng = icon.type === 'image/png' && bytes.subarray(1, 4).toString() === 'PNG';
    const isSvg = icon.type === 'image/svg+xml' && bytes.toString().includes('<svg');
    checks.ok(response.ok() && (isPng || isSvg), `the icon ${icon.src} (${icon.sizes}) is there`);
    if (isPng) {
      const [w, h] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
      checks.equal(`${w}x${h}`, icon.sizes, `the icon ${icon.src} has its stated size`);
    }
  }

  // The offline copy is made.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until(page, async () => {
    const names = (await caches.keys()).filter((n) => n.startsWith('ri3plus'));
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 8;
  }, 'the offline copy');
  const build = readFileSync(join(args.site, 'sw.js'), 'latin1').match(/const BUILD = '([0-9a-f]{16})'/);
  checks.ok(build && JSON.stringify(await copies(page)) === JSON.stringify([`ri3plus-${build[1]}`]),
            'one copy, named for the build', JSON.stringify(await copies(page)));
  const kept = await copyFiles(page);
  const missing = [...loaded].filter((p) => p !== '/sw.js' && !kept.includes(p));
  checks.ok(loaded.has('/page.js') && loaded.has('/first_load.js') && missing.length === 0,
            `the offline copy holds every file the first visit loaded (${loaded.size})`, `missing: ${missing.join(' ')}`);

  // A repeat visit: the server answers every file of the page 304, nothing is sent again.
  const answers = [];
  const note = (request, response) => response.on('finish', () => answers.push(`${request.url} ${response.statusCode}`));
  server.on('request', note);
  await page.reload();
  await awaitState(page, 'running', 30);
  await page.waitForTimeout(500);
  server.off('request', note);
  const big = answers.filter((a) => /^\/(ri3plus\.wasm|data\.bin|ri3plus\.js|page\.js) /.test(a));
  checks.ok(big.length >= 4 && big.every((a) => / 304$/.test(a)), 'a repeat visit: the server sends nothing again (304)',
            answers.join(', '));

  // Network cut: the reload plays from the kept copy.
  await context.setOffline(true);
  const from = session.lines.length;
  await page.reload();
  await awaitState(page, 'running', 30);
  await awaitLine(session, / begin FaceShapeBoard$/, 60, from);
  checks.ok(true, 'offline, a reload plays the game to the face shape board');
  await context.setOffline(false);
  const errors = session.errors.filter((e) => !/ERR_INTERNET_DISCONNECTED|request failed/.test(e));
  checks.ok(errors.length === 0, 'no console errors', errors.join(' | '));
  await context.close();

  // A site of its own, then a new build of it: another page.js, its worker another build's.
  const site = join(tempDir(checks), 'site');
  cpSync(args.site, site, { recursive: true });
  const own = await serve(site, 0);
  checks.cleanups.push(() => new Promise((done) => own.server.close(done)));
  let codeFails = false;
  own.server.prependListener('request', (request) => {
    if (codeFails && request.url.startsWith('/ri3plus.wasm')) request.socket.destroy();
  });
  const visit = await openPage(browser, own.url, { query: '?trace=1' });
  await awaitState(visit.page, 'running', 30);
  await visit.page.evaluate(() => navigator.serviceWorker.ready);
  await until(visit.page, async () => (await caches.keys()).some((n) => n.startsWith('ri3plus-')), 'the first copy');
  const oldCopy = await copies(visit.page);
  const pageOf = () => visit.page.evaluate(async () => (await (await fetch('page.js')).text()).includes('// the new build'));
  writeFileSync(join(site, 'page.js'), `${readFileSync(join(site, 'page.js'), 'latin1')}\n// the new build\n`);
  const worker = readFileSync(join(site, 'sw.js'), 'latin1');
  writeFileSync(join(site, 'sw.js'), worker.replace(/const BUILD = '[0-9a-f]+'/, "const BUILD = '0123456789abcdef'"));

  // Its code does not come: the new worker is not installed, and the page (the server's) says so.
  codeFails = true;
  await visit.page.reload();
  await visit.page.waitForFunction(() => window.ri3plus && window.ri3plus.state() !== 'loading', null, { timeout: 30000 });
  const state = await visit.page.evaluate(() => window.ri3plus.state());
  const said = await visit.page.textContent('#message');
  checks.ok(state === 'failed' && /could not be loaded/.test(said),
            'the new page whose code does not come says so, never playing the old copy\'s code', `${state} "${said}"`);
  await visit.page.waitForTimeout(1000);
  checks.equal(JSON.stringify(await copies(visit.page)), JSON.stringify(oldCopy), 'the cut install leaves the old copy alone');
  checks.equal((await copyFiles(visit.page)).length, kept.length, 'and whole');
  // Offline, the page is the old build's, every file of it.
  await visit.context.setOffline(true);
  await visit.page.reload();
  await awaitState(visit.page, 'running', 30);
  checks.equal(await pageOf(), false, 'offline, the page and its code are the old build\'s');
  await visit.context.setOffline(false);

  // The code comes: the new build installs whole, and is the one copy.
  codeFails = false;
  await visit.page.reload();
  await awaitState(visit.page, 'running', 30);
  await until(visit.page, async () => (await caches.keys()).includes('ri3plus-0123456789abcdef') &&
                                     (await caches.keys()).filter((n) => n.startsWith('ri3plus')).length === 1,
              'the new build\'s copy');
  checks.equal((await copyFiles(visit.page)).length, kept.length, 'the new build, installed whole, is the one copy');
  await visit.context.setOffline(true);
  await visit.page.reload();
  await awaitState(visit.page, 'running', 30);
  checks.equal(await pageOf(), true, 'and offline the page is the new build\'s');
});
