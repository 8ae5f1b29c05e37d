// The page's figures in Debian's chromium (headless), served from 127.0.0.1:
//   - the shaded face scene's length against its nominal 4.160 s (from the trace's own times),
//   - the CPU of the browser's processes while the face shape board waits for a click,
//   - page load to the first frame on the canvas,
//   - the transfer size of the page, its code and its data, gzip-compressed.
//   node bench/web_bench.mjs [--site DIR] [--runs N]     (`make bench-web`)
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { Checks, awaitLine, openPage, parseArgs, SOURCE_DIR, startBrowser } from '../tests/web/harness.mjs';

const args = parseArgs();
const runs = Number(args.runs || 3);
const NOMINAL_SHADED_FACE = 4.160;
const checks = new Checks('web bench', 900);

// CPU seconds used so far by every process below this one (the browser and its helpers).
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

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  const script = readFileSync(join(SOURCE_DIR, 'tests/runs/untouched.txt'), 'latin1');

  // Page load to first frame, each in a fresh context (nothing cached).
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    const session = await openPage(browser, url);
    await session.page.waitForFunction(() => performance.getEntriesByName('ri3plus-first-frame').length > 0,
                                       null, { timeout: 20000 });
    loads.push(await session.page.evaluate(() => performance.getEntriesByName('ri3plus-first-frame')[0].startTime));
    await session.context.close();
  }

  // The shaded face scene, played by the script; and the CPU while the face shape board waits.
  const shaded = [];
  let cpuShare = null;
  for (let i = 0; i < runs; ++i) {
    const session = await openPage(browser, url, {
      query: '?trace=1&input=bench.txt',
      before: (page) => page.route('**/bench.txt', (route) => route.fulfill({ body: script })),
    });
    const begin = await awaitLine(session, / begin ShadedFace$/, 120);
    const end = await awaitLine(session, / end ShadedFace$/, 30);
    const seconds = (line) => Number(line.match(/^t=([\d.]+)/)[1]);
    shaded.push(seconds(end) - seconds(begin));
    await session.context.close();
  }
  {
    const session = await openPage(browser, url, { query: '?trace=1' });
    await awaitLine(session, /begin FaceShapeBoard/, 60);
    await session.page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000 });
    await session.page.waitForTimeout(1000);
    const before = browserCpuSeconds(), started = Date.now();
    await session.page.waitForTimeout(10000);
    cpuShare = (browserCpuSeconds() - before) / ((Date.now() - started) / 1000);
    checks.ok(await session.page.evaluate(() => window.ri3plus.idle()), 'the board waited all along');
    await session.context.close();
  }

  // What a browser downloads: the page, its style and script, the game's code and the data set.
  const files = ['index.html', 'page.css', 'page.js', 'ri3plus.js', 'ri3plus.wasm', 'data.json', 'data.bin'];
  let raw = 0, gzip = 0;
  for (const f of files) {
    const bytes = readFileSync(join(args.site, f));
    raw += bytes.length;
    gzip += gzipSync(bytes, { level: 6 }).length;
  }

  const ratios = shaded.map((s) => s / NOMINAL_SHADED_FACE);
  console.log(`shaded face scene: ${shaded.map((s) => s.toFixed(3)).join(' ')} s; ratio to ${NOMINAL_SHADED_FACE} s: ` +
              `${ratios.map((r) => r.toFixed(4)).join(' ')} (median ${median(ratios).toFixed(4)})`);
  console.log(`CPU while the face shape board waits: ${(cpuShare * 100).toFixed(2)} % of one core (10 s)`);
  console.log(`page load to first frame: ${loads.map((t) => t.toFixed(0)).join(' ')} ms (median ${median(loads).toFixed(0)} ms)`);
  console.log(`transfer size: ${(raw / 1024).toFixed(0)} KiB, gzip ${(gzip / 1024).toFixed(0)} KiB`);
});
