// The page's figures in each engine of the table (tests/shared/engines/: Debian's chromium, firefox-esr and
// WebKitGTK, each headless or on a private X display), served from 127.0.0.1 by web/serve.mjs, beside a floor
// page (a static 640x480 canvas that draws one frame) measured in the same run and the same engine:
//   - the shaded face scene's length against its nominal 4.160 s (from the trace's own times),
//   - the CPU of the engine's processes while the face shape board waits for a click (the run recorded, as
//     every run is; then also recording a video, where the engine records), and the floor page's,
//   - the CPU while the result animation plays, visible, and the floor page's changing as many rows as often
//     and changing only a small square as often,
//   - page load to the frame after the first picture, the game's and the floor page's (with --loads-only, this
//     alone: --loads N pairs, the two in turn),
//   - the bytes web/serve.mjs sends for a first visit and for a repeat visit (compressed, headers included),
// and once, the transfer size of the page, its code and its data, gzip-compressed (of the files themselves).
//   node bench/web_bench.mjs [--site DIR] [--runs N] [--engines chromium,firefox,webkit] [--loads-only 1 [--loads N]]     (`make bench-web`)
import { copyFileSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { serve } from '../web/serve.mjs';
import { Checks, parseArgs, scriptClicks, SOURCE_DIR, tempDir } from '../tests/shared/harness.mjs';
import { ENGINES } from '../tests/shared/engines/engines.mjs';
import { awaitLine, clickElement, clickWhenIdle, waitFor } from '../tests/shared/engines/game.mjs';
import { serveSite } from '../tests/shared/engines/site.mjs';

const args = parseArgs();
const runs = Number(args.runs || 3);
const engines = (args.engines || Object.keys(ENGINES).join(',')).split(',');
const NOMINAL_SHADED_FACE = 4.160;
const checks = new Checks('web bench', 900 * engines.length);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds used so far by every process below this one (the browser and its helpers; WebKit's X server).
function browserCpuSeconds() {
  const parent = new Map(), ticks = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      ticks.set(Number(name), Number(fields[11]) + Number(fields[12]));  // utime + stime
    } catch {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = parent.get(pid); p !== undefined && p > 1; p = parent.get(p))
      if (p === process.pid) {
        total += t;
        break;
      }
  }
  return total / 100;  // USER_HZ
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The floor: what any page with a 640x480 canvas costs, drawing one frame and nothing more. With ?animate=1,
// what any animation costs that changes as much as the result animation does: 102 rows of the picture every
// 30 ms, each change put and drawn at twice the size (the game's picture in the same viewport) in an animation
// frame, and nothing else; with ?animate=square, only a 16x16 square filled as often.
// Served as the game's page is in the tests, the tests' hook loaded first (it marks the frame after the first
// picture for either page).
function floorSite(checks) {
  const dir = tempDir(checks);
  copyFileSync(join(SOURCE_DIR, 'tests/shared/engines/hook.js'), join(dir, 'ri3test-hook.js'));
  writeFileSync(join(dir, 'index.html'), '<!doctype html><html><head><script src="ri3test-hook.js"></script></head>' +
                '<body style="margin:0;background:#000"><canvas id="screen" width="640" height="480"></canvas>' +
                '<script src="floor.js"></script></body></html>\n');
  writeFileSync(join(dir, 'floor.js'), `'use strict';
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const image = context.createImageData(640, 480);
for (let i = 0; i < image.data.length; i += 4) image.data.set([i % 251, i % 241, i % 239, 255], i);
context.putImageData(image, 0, 0);
performance.mark('ri3plus-first-frame');
if (location.search === '?animate=square') {
  // The least an animation can change: a 16x16 square every 30 ms.
  let n = 0;
  setInterval(() => requestAnimationFrame(() => {
    context.fillStyle = ++n % 2 ? '#f00' : '#0f0';
    context.fillRect(8, 8, 16, 16);
    window.floorFrames = n;
  }), 30);
}
if (location.search === '?animate=1') {
  const picture = document.createElement('canvas');
  picture.width = 640;
  picture.height = 480;
  const pictureContext = picture.getContext('2d', { alpha: false });
  pictureContext.putImageData(image, 0, 0);
  canvas.width = 1280;
  canvas.height = 960;
  context.imageSmoothingEnabled = false;
  context.drawImage(picture, 0, 0, 1280, 960);
  const FIRST = 340, ROWS = 102;
  let n = 0;
  const draw = () => {
    for (let i = FIRST * 640 * 4; i < (FIRST + ROWS) * 640 * 4; i += 4) image.data[i] = (image.data[i] + 1) & 255;
    pictureContext.putImageData(image, 0, 0, 0, FIRST, 640, ROWS);
    context.drawImage(picture, 0, FIRST, 640, ROWS, 0, FIRST * 2, 1280, ROWS * 2);
    window.floorFrames = ++n;
  };
  setInterval(() => requestAnimationFrame(draw), 30);
}
`);
  return dir;
}

// From the navigation's start to the browser's frame after the first picture (the animation frame after the
// `ri3plus-first-frame` mark, when that picture is on its way to the screen, which the tests' hook marks), the
// same for either page; and the points of the load on the way, in
// ms from the same start: the HTML parsed, each file of the game's in (its last byte), and the page's own marks.
async function firstFrameMs(browser, url, server) {
  // A fresh visit's connections: none left open by the load before (an engine that keeps a tab's connections
  // after the tab went would, over many loads, fill the server's limit on them).
  server.closeIdleConnections?.();
  const tab = await browser.open(url);
  const ms = await waitFor(tab, () => {
    const [mark] = performance.getEntriesByName('ri3plus-frame-after-first-picture');
    return mark && mark.startTime;
  }, null, 20, 'the frame after the first picture');
  const points = await tab.evaluate(() => {
    const at = {};
    const [navigation] = performance.getEntriesByType('navigation');
    if (navigation) at['HTML parsed'] = navigation.domInteractive;
    for (const entry of performance.getEntriesByType('resource')) {
      const name = entry.name.slice(entry.name.lastIndexOf('/') + 1);
      if (/^(page\.js|ri3plus\.js|ri3plus\.wasm|data\.bin)$/.test(name) && !(`${name} in` in at))
        at[`${name} in`] = entry.responseEnd;
    }
    for (const entry of performance.getEntriesByType('mark'))
      if (entry.name.startsWith('ri3plus-')) at[entry.name.slice(8)] = entry.startTime;
    return at;
  });
  await tab.close();
  return { ms, points };
}

// The median of each point of the loads, in the order they came.
function breakdown(loads) {
  const names = new Set(loads.flatMap((load) => Object.keys(load.points)));
  return [...names].map((name) => [name, median(loads.map((load) => load.points[name]).filter((t) => t !== undefined))])
    .sort((a, b) => a[1] - b[1]).map(([name, t]) => `${name} ${t.toFixed(0)}`).join(', ');
}

// The CPU share of one core the browser's processes take over `seconds`.
async function cpuShareOver(seconds) {
  const before = browserCpuSeconds(), started = Date.now();
  await sleep(seconds * 1000);
  return (browserCpuSeconds() - before) / ((Date.now() - started) / 1000);
}

// The bytes the server sent (headers included) while `load` runs: the page's own requests and its service
// worker's alike.
async function sentBy(server, load) {
  const sockets = new Map();  // socket -> bytes written before
  const note = (socket) => { if (!sockets.has(socket)) sockets.set(socket, socket.bytesWritten); };
  const noteRequest = (request) => note(request.socket);  // a connection kept open from before
  server.on('connection', note);
  server.on('request', noteRequest);
  await load();
  await new Promise((r) => setTimeout(r, 1000));
  server.off('connection', note);
  server.off('request', noteRequest);
  let bytes = 0;
  for (const [socket, before] of sockets) bytes += socket.bytesWritten - before;
  return bytes;
}

// Every figure of one engine, and the lines that say them.
async function measure(name, script, site, { url: floorUrl, server: floorServer }, plainSite) {
  const engine = ENGINES[name];
  const browser = await engine.launch({ compositing: true });  // each engine as the player has it
  checks.cleanups.push(() => browser.close());
  const running = (tab) => waitFor(tab, () => window.ri3plus && window.ri3plus.state() === 'running', null, 30, 'the game running');

  // Page load to the frame after the first picture, each in a fresh profile (nothing cached), the game's and the
  // floor's in turn.
  const pageLoads = [], floorPageLoads = [];
  for (let i = 0; i < Number(args.loads || 5); ++i) {
    pageLoads.push(await firstFrameMs(browser, site.url, site.server));
    floorPageLoads.push(await firstFrameMs(browser, floorUrl, floorServer));
  }
  const loads = pageLoads.map((load) => load.ms), floorLoads = floorPageLoads.map((load) => load.ms);
  const loadLine = () => `${engine.label}: page load to the frame after the first picture: ` +
    `${loads.map((t) => t.toFixed(0)).join(' ')} ms (median ${median(loads).toFixed(0)} ms); the floor page: ` +
    `${floorLoads.map((t) => t.toFixed(0)).join(' ')} ms (median ${median(floorLoads).toFixed(0)} ms); ` +
    `ratio ${(median(loads) / median(floorLoads)).toFixed(2)}\n${engine.label}: the load's points (median ms): ` +
    `${breakdown(pageLoads)}; the floor page's: ${breakdown(floorPageLoads)}`;
  if (args['loads-only']) {
    await browser.close();
    console.log(loadLine());
    return;
  }

  // What a first visit and a repeat one transfer (the page as served, without the tests' hook).
  let firstVisit = 0, repeatVisit = 0;
  {
    const tab = await browser.open('about:blank');
    firstVisit = await sentBy(plainSite.server, async () => {
      await tab.goto(plainSite.url);
      await running(tab);
    });
    await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await sleep(1000);
    repeatVisit = await sentBy(plainSite.server, async () => {
      await tab.reload();
      await running(tab);
    });
    await tab.close();
  }

  // The shaded face scene, played by the script; and the CPU while the face shape board waits.
  const shaded = [];
  for (let i = 0; i < runs; ++i) {
    const tab = await browser.open(`${site.url}?trace=1&input=bench.txt`);
    const begin = await awaitLine(tab, / begin ShadedFace$/, 120);
    const end = await awaitLine(tab, / end ShadedFace$/, 30);
    const seconds = (line) => Number(line.match(/^t=([\d.]+)/)[1]);
    shaded.push(seconds(end) - seconds(begin));
    await tab.close();
  }
  let cpuShare = null, videoCpu = null;
  {
    const tab = await browser.open(`${site.url}?trace=1`);
    await awaitLine(tab, /begin FaceShapeBoard/, 60);
    await waitFor(tab, () => window.ri3plus.idle(), null, 30, 'the board waiting');
    await sleep(1000);
    cpuShare = await cpuShareOver(10);
    checks.ok(await tab.evaluate(() => window.ri3plus.idle()), `${engine.label}: the board waited all along`);
    // The same wait while "Record video" records the canvas (the run's own recording is always on).
    if (await tab.evaluate(() => !document.getElementById('video').disabled)) {
      await clickElement(tab, '#video');
      await sleep(1000);
      videoCpu = await cpuShareOver(10);
      checks.ok(await tab.evaluate(() => window.ri3plus.idle()), `${engine.label}: the board waited all along, recording video`);
      await clickElement(tab, '#video');
    }
    await tab.close();
  }
  let floorCpu = null;
  {
    const tab = await browser.open(floorUrl);
    await sleep(1000);
    floorCpu = await cpuShareOver(10);
    await tab.close();
  }
  // The floor page animating: as much as the result animation, and as little as can be.
  const animatedFloor = async (query) => {
    const tab = await browser.open(floorUrl + query);
    await sleep(1000);
    const before = await tab.evaluate(() => window.floorFrames), started = Date.now();
    const cpu = await cpuShareOver(5);
    const rate = (await tab.evaluate(() => window.floorFrames) - before) / ((Date.now() - started) / 1000);
    await tab.close();
    return { cpu, rate };
  };
  const floorAnimation = await animatedFloor('?animate=1'), floorSquare = await animatedFloor('?animate=square');
  // The result animation, visible, as a player sees it: the boards accepted by real clicks (a script would
  // have the game look at its clock every millisecond), then no click to end it.
  let animationCpu = null;
  {
    const tab = await browser.open(`${site.url}?trace=1`);
    for (const { x, y } of scriptClicks(script).slice(0, -1)) {
      await clickWhenIdle(tab, x, y, 60);
      await sleep(300);
    }
    await awaitLine(tab, / open ANI3\.SPR$/, 120);
    await sleep(500);
    animationCpu = await cpuShareOver(5);
    await tab.close();
  }
  await browser.close();

  const label = engine.label;
  const ratios = shaded.map((t) => t / NOMINAL_SHADED_FACE);
  console.log(`${label}: shaded face scene: ${shaded.map((t) => t.toFixed(3)).join(' ')} s; ratio to ${NOMINAL_SHADED_FACE} s: ` +
              `${ratios.map((r) => r.toFixed(4)).join(' ')} (median ${median(ratios).toFixed(4)})`);
  console.log(`${label}: CPU while the face shape board waits: ${(cpuShare * 100).toFixed(2)} % of one core (10 s); ` +
              `the floor page: ${(floorCpu * 100).toFixed(2)} %; recording video meanwhile: ` +
              `${videoCpu === null ? 'the engine records no video' : `${(videoCpu * 100).toFixed(2)} %`}`);
  console.log(`${label}: CPU while the result animation plays: ${(animationCpu * 100).toFixed(1)} % of one core (5 s); ` +
              `the floor page animating as much: ${(floorAnimation.cpu * 100).toFixed(1)} % ` +
              `(${floorAnimation.rate.toFixed(1)} frames a second), only a 16x16 square as often: ` +
              `${(floorSquare.cpu * 100).toFixed(1)} % (${floorSquare.rate.toFixed(1)} frames a second)`);
  console.log(loadLine());
  console.log(`${label}: transferred from web/serve.mjs: first visit ${(firstVisit / 1024).toFixed(0)} KiB, ` +
              `repeat visit ${(repeatVisit / 1024).toFixed(1)} KiB`);
}

await checks.run(async () => {
  for (const name of engines) if (!ENGINES[name]) checks.fatal(`no engine "${name}" (${Object.keys(ENGINES).join(', ')})`);
  const script = readFileSync(join(SOURCE_DIR, 'tests/runs/untouched.txt'), 'latin1');
  const site = await serveSite(checks, args.site, tempDir(checks), { 'bench.txt': script });
  const floor = await serve(floorSite(checks), 0);
  checks.cleanups.push(() => new Promise((done) => floor.server.close(done)));

  // What a browser downloads: the page, its style and modules, the game's code and the data set.
  const files = readdirSync(args.site).filter((f) => /\.(html|css|js|webmanifest|wasm|json|bin)$/.test(f));
  let raw = 0, gzip = 0;
  for (const f of files) {
    const bytes = readFileSync(join(args.site, f));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 6 }).length;
  }
  console.log(`transfer size: ${(raw / 1024).toFixed(0)} KiB, gzip ${(gzip / 1024).toFixed(0)} KiB`);

  for (const name of engines) {
    // Each engine's first visit is a first visit: a server of its own.
    const plain = await serve(args.site, 0);
    checks.cleanups.push(() => new Promise((done) => plain.server.close(done)));
    await measure(name, script, site, floor, plain);
  }
});
