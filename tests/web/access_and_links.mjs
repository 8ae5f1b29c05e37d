// The page for everyone and from links: every control a labelled button in the tab order; the loading line
// announced once a stage, and honest on a slow line from a compressing server; the canvas's label names the
// scene; the page speaks English or Korean as the browser's language or ?lang= asks; ?embed=1 shows the
// picture alone; fullscreen refused in a frame is said; an ?input= script past 64 MiB (the game's bound) is
// not read on, and its message names the URL; a cross-origin script refused by its server or not there says
// why; a script's shot lines download nothing unless ?shots=1 asks.
//   node access_and_links.mjs --site DIR
import { cpSync, truncateSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { serve } from '../../web/serve.mjs';
import { Checks, awaitLine, awaitState, openPage, parseArgs, startBrowser, tempDir } from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the page for everyone, and from links', 150);

const failedWith = async (page) => {
  await page.waitForFunction(() => window.ri3plus.state() !== 'loading', null, { timeout: 30000 });
  return { state: await page.evaluate(() => window.ri3plus.state()), text: await page.textContent('#message') };
};

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);

  // Keyboard and screen readers, in each of the page's languages: the browser's (its first language of the two)
  // or the address's.
  const languages = [
    { locale: 'en-US', lang: 'en', announced: 'Loading the game | The game is running',
      label: "The game's screen: the face shape board", bar: /^Fullscreen Crisp Screenshot My data files… Record video Pause$/ },
    { locale: 'ko-KR', lang: 'ko', announced: '게임을 불러오는 중입니다 | 게임이 실행 중입니다',
      label: '게임 화면: 얼굴형 선택 화면', bar: /^전체 화면 선명하게 스크린샷 내 데이터 파일… 동영상 녹화 일시 정지$/ },
    { locale: 'en-US', query: '&lang=ko', lang: 'ko', announced: '게임을 불러오는 중입니다 | 게임이 실행 중입니다',
      label: '게임 화면: 얼굴형 선택 화면', bar: /^전체 화면 선명하게/ },
  ];
  for (const want of languages) {
    const what = `${want.locale}${want.query || ''}`;
    const session = await openPage(browser, url, {
      query: `?trace=1${want.query || ''}`,
      locale: want.locale,
      fastIntro: true,
      before: (page) => page.addInitScript(() => {
        window.announced = [];
        new MutationObserver((records) => {
          const announcer = document.getElementById('announce');
          if (announcer && records.some((r) => announcer.contains(r.target)) && announcer.textContent)
            window.announced.push(announcer.textContent);
        }).observe(document, { subtree: true, childList: true, characterData: true });
      }),
    });
    const { page } = session;
    await awaitLine(session, / begin FaceShapeBoard$/, 60);
    const visible = await page.evaluate(() => [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent)
      .map((b) => b.id));
    const reached = [];
    for (let i = 0; i < visible.length; ++i) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => {
        const e = document.activeElement;
        const name = e.getAttribute('aria-label') || e.textContent.trim();
        return `${e.tagName.toLowerCase()}#${e.id}${name ? '' : ' (no label)'}`;
      }));
    }
    checks.equal(reached.join(' '), visible.map((id) => `button#${id}`).join(' '),
                 `${what}: Tab reaches every control of the bar, each a labelled button`);
    checks.ok(await page.evaluate(() => {
      const p = document.getElementById('progress');
      return p.getAttribute('aria-hidden') === 'true' && !p.getAttribute('role') && !p.getAttribute('aria-live');
    }), `${what}: the percentages are not announced`);
    const announced = await page.evaluate(() => window.announced);
    checks.equal(announced.join(' | '), want.announced, `${what}: each stage announced once`);
    checks.equal(await page.getAttribute('#screen', 'aria-label'), want.label,
                 `${what}: the canvas's label names the board shown`);
    checks.equal(await page.getAttribute('#screen', 'role'), 'img', `${what}: the canvas is a picture to screen readers`);
    checks.equal(await page.getAttribute('html', 'lang'), want.lang, `${what}: the page says its language`);
    const bar = await page.evaluate(() => [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent)
      .map((b) => b.textContent.trim()).join(' '));
    checks.ok(want.bar.test(bar), `${what}: the bar speaks it`, bar);
    await session.context.close();
  }

  // Another origin (another port), for scripts from elsewhere.
  const site = tempDir(checks);
  writeFileSync(join(site, 'script.txt'), 'wait 100\n');
  writeFileSync(join(site, 'huge.txt'), '');
  truncateSync(join(site, 'huge.txt'), 100 << 20);
  const elsewhere = await serve(site, 0);  // another origin: another port
  checks.cleanups.push(() => new Promise((done) => elsewhere.server.close(done)));
  // Honest loading over a slow line from a compressing server: the percentages rise, and 100 % comes only
  // when everything is there.
  {
    const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 20, downloadThroughput: 150 * 1024, uploadThroughput: 150 * 1024 });
    await page.addInitScript(() => {
      window.seen = [];
      const started = performance.now();
      new MutationObserver(() => {
        const m = /(\d+) %/.exec(document.getElementById('progress')?.textContent || '');
        if (m) window.seen.push([performance.now() - started, Number(m[1])]);
      }).observe(document, { subtree: true, childList: true, characterData: true });
      window.runningAt = null;
      const poll = setInterval(() => {
        if (window.ri3plus && window.ri3plus.state() === 'running') {
          window.runningAt = performance.now() - started;
          clearInterval(poll);
        }
      }, 10);
    });
    await page.goto(url);
    await page.waitForFunction(() => window.runningAt !== null, null, { timeout: 60000 });
    const { seen, runningAt } = await page.evaluate(() => ({ seen: window.seen, runningAt: window.runningAt }));
    const percents = seen.map(([, p]) => p);
    const full = seen.find(([, p]) => p === 100);
    checks.ok(percents.length >= 5 && percents.every((p, i) => i === 0 || p >= percents[i - 1]) && full !== undefined,
              'the loading line rises to 100 %', percents.join(' '));
    checks.ok(full !== undefined && full[0] >= 0.8 * runningAt, '100 % only once everything is there',
              `100 % at ${full && full[0].toFixed(0)} ms, running at ${runningAt.toFixed(0)} ms`);
    await context.close();
  }

  // Embedded: the picture alone; in a frame that does not allow fullscreen, the refusal is said.
  {
    // A page of another site (another port) that frames the game without allow="fullscreen".
    const embedding = createServer((request, response) => {
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(`<!doctype html><iframe src="${url}?embed=1" width="660" height="500" style="border:0"></iframe>`);
    });
    await new Promise((r) => embedding.listen(0, '127.0.0.1', r));
    checks.cleanups.push(() => new Promise((done) => embedding.close(done)));
    const session = await openPage(browser, `http://127.0.0.1:${embedding.address().port}/`,
                                   { viewport: { width: 800, height: 600 } });
    const frame = await (await session.page.waitForSelector('iframe')).contentFrame();
    await frame.waitForFunction(() => window.ri3plus && window.ri3plus.state() === 'running', null, { timeout: 30000 });
    checks.ok(!(await frame.isVisible('#bar')) && (await frame.isVisible('#embed-fullscreen')),
              '?embed=1: no bar, a fullscreen button by the picture');
    const r = await frame.evaluate(() => document.getElementById('screen').getBoundingClientRect().height);
    checks.ok(r >= 480, 'the picture has the frame\'s whole room', `${r}`);
    await frame.click('#embed-fullscreen');
    await frame.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
    checks.ok(/refused fullscreen/.test(await frame.textContent('#message')), 'fullscreen refused: the page says so',
              await frame.textContent('#message'));
    await session.context.close();
  }

  // Scripts from links.
  const home = tempDir(checks);
  cpSync(args.site, home, { recursive: true });
  cpSync(join(site, 'huge.txt'), join(home, 'huge.txt'));
  const own = await serve(home, 0);
  checks.cleanups.push(() => new Promise((done) => own.server.close(done)));
  let sent = 0;
  own.server.on('request', (request, response) => {
    if (!request.url.startsWith('/huge.txt')) return;
    const write = response.write.bind(response);
    response.write = (chunk, ...rest) => {
      sent += chunk.length;
      return write(chunk, ...rest);
    };
  });
  {
    const session = await openPage(browser, own.url, { query: '?input=huge.txt' });
    const { state, text } = await failedWith(session.page);
    checks.ok(state === 'failed' && text.includes(`${own.url}huge.txt`) &&
              /larger than a recording can be \(64 MiB\)/.test(text),
              'a script past 64 MiB: refused, the URL named', text);
    await session.page.waitForTimeout(500);
    checks.ok(sent < 16 << 20, 'and not read on to its end', `${(sent / (1 << 20)).toFixed(1)} MiB sent`);
    await session.context.close();
  }
  for (const [what, address, want] of [
    ['a server that does not let other sites read it', `${elsewhere.url}script.txt`, /does not let other sites read it/],
    ['a server that is not there', 'http://127.0.0.1:9/script.txt', /could not be reached/],
  ]) {
    const session = await openPage(browser, url, { query: `?input=${encodeURIComponent(address)}` });
    const { state, text } = await failedWith(session.page);
    checks.ok(state === 'failed' && want.test(text) && text.includes(address), `a cross-origin script, ${what}: says why`, text);
    await session.context.close();
  }

  // Shot lines: no download unless asked.
  // The script's lines begin at the game's first look at the mouse, on the face shape board.
  const shots = 'shot one.png\nshot two.png\nwait 600000\n';
  for (const [query, want] of [['', 0], ['&shots=1', 2]]) {
    const session = await openPage(browser, url, {
      query: `?trace=1&input=shots.txt${query}`,
      fastIntro: true,
      before: (page) => page.route('**/shots.txt', (route) => route.fulfill({ body: shots })),
    });
    const downloads = [];
    session.page.on('download', (d) => downloads.push(d.suggestedFilename()));
    if (want === 0) await awaitLine(session, /^shot two\.png: not saved/, 60);
    const end = Date.now() + 60000;
    while (want > 0 && downloads.length < want && Date.now() < end) await session.page.waitForTimeout(100);
    await session.page.waitForTimeout(300);
    checks.equal(downloads.length, want, `shot lines${query ? ' with ?shots=1' : ''}: ${want} downloads`);
    await session.context.close();
  }
});
