// The page offline and installable: its manifest (name, the game's icons, standalone, the AppStream id) as
// the browser reads it; the offline copy holds every file the first visit loaded (each of the page's modules
// too); after a first visit a repeat one transfers only what changed (the server answers 304); then with the
// network cut a reload still plays the game to the face shape board.
//   node offline.mjs --site DIR
import { Checks, awaitLine, awaitState, openPage, parseArgs, startBrowser } from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the page offline', 150);

await checks.run(async () => {
  const { browser, url, server } = await startBrowser(checks, args.site);
  const loaded = new Set();
  const session = await openPage(browser, url, {
    query: '?trace=1',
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
  await page.waitForFunction(async () => (await (await caches.open('ri3plus')).keys()).length >= 8, null,
                             { timeout: 20000, polling: 200 });
  const kept = await page.evaluate(async () => (await (await caches.open('ri3plus')).keys())
    .map((r) => new URL(r.url).pathname));
  const missing = [...loaded].filter((p) => p !== '/sw.js' && !kept.includes(p));
  checks.ok(loaded.has('/run.js') && missing.length === 0,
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
});
