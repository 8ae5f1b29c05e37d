// The page says clearly when it cannot run: no WebAssembly in the browser, the game's code or its data files
// not to be had from the server, the game's code failing as it starts (code of another build than the page's,
// say). Each leaves the page in state "failed" with its message on the page. An input script (?input=) that
// is not there, larger than a recording can be (a small gzip bomb), from a server that never answers or one
// that trickles, is given up on with a message that names it, and the page can still be played; a Korean
// browser is told so in Korean.
//   node load_failures.mjs --site DIR
import { createServer } from 'node:http';
import { gzipSync } from 'node:zlib';
import { Checks, awaitState, openPage, parseArgs, startBrowser } from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the page\'s load failures', 110);

// A server of input scripts on another port: one that never answers, one that trickles a byte every 2 s, and
// 100 MiB of newlines in 100 KB of gzip.
const bomb = gzipSync(Buffer.alloc(100 << 20, 10), { level: 9 });
async function hostileServer() {
  const sockets = new Set();
  const server = createServer((request, response) => {
    const cors = { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/plain' };
    if (request.url === '/silent') return;
    if (request.url === '/trickle') {
      response.writeHead(200, cors);
      const timer = setInterval(() => response.write('w'), 2000);
      response.on('close', () => clearInterval(timer));
      return;
    }
    response.writeHead(200, { ...cors, 'Content-Encoding': 'gzip', 'Content-Length': bomb.length });
    response.end(bomb);
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  checks.cleanups.push(() => new Promise((done) => {
    for (const socket of sockets) socket.destroy();
    server.close(done);
  }));
  return `http://127.0.0.1:${server.address().port}`;
}

const cases = [
  { what: 'a browser without WebAssembly', message: /cannot run WebAssembly/,
    before: (page) => page.addInitScript(() => { delete window.WebAssembly; }) },
  { what: 'the game\'s code missing', message: /could not be loaded: ri3plus\.wasm: 404/,
    before: (page) => page.route('**/ri3plus.wasm', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the first load\'s script missing', message: /could not be loaded: first_load\.js did not run/,
    before: (page) => page.route('**/first_load.js', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the game\'s glue missing', message: /could not be loaded: ri3plus\.js could not be loaded/,
    before: (page) => page.route('**/ri3plus.js', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  // The first load's script runs before the page's texts: the page says what it could not load in its own words.
  { what: 'the game\'s glue missing, in a Korean browser', locale: 'ko-KR',
    message: /^게임을 불러오지 못했습니다: ri3plus\.js 파일을 불러오지 못했습니다$/,
    before: (page) => page.route('**/ri3plus.js', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the data set\'s table missing', message: /could not be loaded: data\.json: 404/,
    before: (page) => page.route('**/data.json', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the data set missing', message: /could not be loaded: data\.bin: 404/,
    before: (page) => page.route('**/data.bin', (route) => route.fulfill({ status: 404, body: 'not found' })) },
  { what: 'the data set cut short', message: /data\.bin has 1000 bytes, not \d+/,
    before: (page) => page.route('**/data.bin', (route) => route.fulfill({ status: 200, body: Buffer.alloc(1000) })) },
  { what: 'the game\'s code failing as it starts', message: /could not start: function signature mismatch/,
    before: (page) => page.route('**/ri3plus.js', async (route) => {
      const glue = await (await route.fetch()).text();
      const faulty = glue.replace('function ri3_started(host){',
                                  'function ri3_started(host){throw new WebAssembly.RuntimeError("function signature mismatch");');
      if (faulty === glue) checks.fatal('the glue has no ri3_started to make faulty');
      await route.fulfill({ body: faulty, contentType: 'text/javascript' });
    }) },
  { what: 'an input script not to be found', query: '?input=nowhere.txt', message: /input script nowhere\.txt: 404/,
    playable: true },
  { what: 'an input script not to be found, in a Korean browser', query: '?input=nowhere.txt', locale: 'ko-KR',
    message: /^입력 스크립트를 재생할 수 없습니다: 입력 스크립트 nowhere\.txt: 404 [^\n]*\.\n직접 게임을 하거나\(게임 하기\)/,
    playable: true, play: '게임 하기' },
];

async function failedAsSaid(session, c) {
  await session.page.waitForFunction(() => window.ri3plus.state() !== 'loading', null, { timeout: 45000 });
  const state = await session.page.evaluate(() => window.ri3plus.state());
  const text = await session.page.textContent('#message');
  checks.ok(state === 'failed' && c.message.test(text) && (await session.page.isVisible('#messages')),
            `${c.what}: the page says so`, `state ${state}, "${text}"`);
  if (!c.playable) return;
  // The game is loaded: it can still be played.
  await session.page.waitForSelector('#again', { state: 'visible', timeout: 10000 });
  checks.equal((await session.page.textContent('#again')).trim(), c.play || 'Play the game',
               `${c.what}: the page offers the game`);
  await session.page.click('#again');
  await awaitState(session.page, 'running', 10);
  checks.ok(true, `${c.what}: and plays it`);
}

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  const hostile = await hostileServer();
  // The slow ones first, side by side, while the others run.
  const slow = [
    { what: 'an input script whose server never answers', query: `?input=${hostile}/silent`,
      message: new RegExp(`input script ${hostile}/silent did not come: its server sent nothing in 30 s`), playable: true },
    { what: 'an input script that trickles', query: `?input=${hostile}/trickle`,
      message: new RegExp(`input script ${hostile}/trickle did not come: its server sent \\d+ bytes of it, and then less than 1024 in 30 s`),
      playable: true },
  ];
  const slowSessions = await Promise.all(slow.map((c) => openPage(browser, url, { query: c.query })));
  cases.push({ what: 'an input script of 100 MiB in 100 KB of gzip', query: `?input=${hostile}/bomb`,
               message: /input script .*\/bomb is larger than a recording can be \(64 MiB\)/, playable: true });
  for (const c of cases) {
    const session = await openPage(browser, url,
                                   { query: c.query || '', before: c.before || (async () => {}), locale: c.locale });
    const started = Date.now();
    await failedAsSaid(session, c);
    if (c.query && c.query.endsWith('/bomb'))
      checks.ok(Date.now() - started < 20000, `${c.what}: refused without reading it all`, `${Date.now() - started} ms`);
    await session.context.close();
  }
  for (let i = 0; i < slow.length; ++i) await failedAsSaid(slowSessions[i], slow[i]);
});
