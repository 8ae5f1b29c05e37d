// What the browser tests share: the page served on a free port of 127.0.0.1, Debian's chromium driven by
// playwright-core, the console watched for errors, headless runs of the real binary to compare with, and PNGs.
import { spawnSync } from 'node:child_process';
import { cpSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { serve } from '../../web/serve.mjs';
import { CHROMIUM_ARGS } from './engines/engines.mjs';
import { FAST_INTRO, fastClock } from './fast_clock.mjs';

export const SOURCE_DIR = resolve(fileURLToPath(new URL('../..', import.meta.url)));

// --site DIR --ri3plus BIN --data DIR, as CTest passes them.
export function parseArgs(argv = process.argv.slice(2)) {
  const args = {
    site: join(SOURCE_DIR, 'build-web/site'),
    ri3plus: join(SOURCE_DIR, 'build/ri3plus'),
    data: join(SOURCE_DIR, 'build/data'),
  };
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  return args;
}

// One test program: its checks print "ok: ..." or "FAIL: ..."; the exit status is 0 only when all passed. The
// whole program is bounded in time.
export class Checks {
  constructor(name, seconds) {
    this.name = name;
    this.failures = 0;
    this.cleanups = [];
    this.timer = setTimeout(() => {
      console.log(`FAIL: ${name} did not finish within ${seconds} s`);
      this.cleanup().finally(() => process.exit(1));
    }, seconds * 1000);
  }
  ok(condition, what, detail = '') {
    if (condition) console.log(`ok: ${what}`);
    else {
      console.log(`FAIL: ${what}${detail ? `: ${detail}` : ''}`);
      ++this.failures;
    }
    return condition;
  }
  equal(got, want, what) {
    return this.ok(got === want, what, `got ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
  }
  // Stops the test at once.
  fatal(what) {
    console.log(`FAIL: ${what}`);
    ++this.failures;
    throw Object.assign(new Error(what), { reported: true });
  }
  async cleanup() {
    for (const f of this.cleanups.reverse()) {
      try {
        await f();
      } catch {
        // already gone
      }
    }
    this.cleanups = [];
  }
  async run(body) {
    try {
      await body(this);
    } catch (error) {
      if (!error.reported) {
        console.log(error.message.startsWith('FAIL') ? error.message : `FAIL: ${error.stack || error}`);
        ++this.failures;
      }
    }
    await this.cleanup();
    clearTimeout(this.timer);
    console.log(this.failures === 0 ? `PASS ${this.name}` : `${this.failures} check(s) failed in ${this.name}`);
    process.exit(this.failures === 0 ? 0 : 1);
  }
}

// Serves the built page and starts the browser; both end with the test.
// The page's link format and its bytes, as modules of their own from the source tree, for the tests that make
// and read links in the page's engine (the site has them only inside its page.js): files to put beside a copy
// of the site, and a page that is served them.
const LINK_MODULES = ['link.js', 'bytes.js', 'texts.js'];
export const linkModules = () =>
  Object.fromEntries(LINK_MODULES.map((name) => [name, readFileSync(join(SOURCE_DIR, 'web', name), 'latin1')]));
export function serveLinkModules(page) {
  return page.route(new RegExp(`/(${LINK_MODULES.join('|').replace(/\./g, '\\.')})$`), (route) =>
    route.fulfill({ path: join(SOURCE_DIR, 'web', new URL(route.request().url()).pathname.slice(1)),
                    contentType: 'text/javascript; charset=utf-8' }));
}

export async function startBrowser(checks, site) {
  if (!existsSync(join(site, 'index.html')) || !existsSync(join(site, 'ri3plus.wasm')))
    checks.fatal(`no page in ${site}: run \`make web\` (emscripten comes with \`make deps\`)`);
  const executablePath = process.env.RI3_CHROMIUM || '/usr/bin/chromium';
  if (!existsSync(executablePath)) checks.fatal(`no browser at ${executablePath}: \`make deps\` installs chromium`);
  const { server, url } = await serve(site, 0);
  checks.cleanups.push(() => new Promise((done) => server.close(done)));
  const browser = await chromium.launch({ executablePath, args: CHROMIUM_ARGS });
  checks.cleanups.push(() => browser.close());
  return { browser, url, server };
}

// The logo and the intro on a fast clock (fast_clock.mjs) for the tests whose subject begins at the first board;
// the page's own intro tests (the whole run by real clicks, the folder runs) keep the real clock.
// The next run's intro fast too (before "Play again", say); or, with `until`, a stretch of the run until the
// game logs a line like it (a RegExp).
export async function fastIntroAgain(page, until = null) {
  await page.evaluate((source) => window.ri3FastIntro(source), until && until.source);
}

// A page of the game with its console collected: `lines` (every console line), `errors` (console errors and
// uncaught exceptions, failed requests).
// `before(page)` runs before the page is opened (routes, say); `fastIntro` runs the intro on a fast clock (above);
// `fastLater`: the intro on the real clock, but fastIntroAgain() may speed a later stretch.
// `locale`: the browser's language, which the page speaks (English whatever the machine's, unless told).
export async function openPage(browser, url,
                               { viewport = { width: 1400, height: 1050 }, query = '', before = async () => {},
                                 hasTouch = false, deviceScaleFactor = 1, context: shared = null,
                                 fastIntro = false, fastLater = false, locale = 'en-US' } = {}) {
  const context = shared ||
    await browser.newContext({ viewport, acceptDownloads: true, deviceScaleFactor, hasTouch, locale });
  const page = await context.newPage();
  if (fastIntro || fastLater) await page.addInitScript({ content: `(${fastClock})(${FAST_INTRO}, ${fastIntro});` });
  const session = { context, page, lines: [], errors: [] };
  page.on('console', (message) => {
    session.lines.push(message.text());
    if (message.type() === 'error') session.errors.push(message.text());
  });
  page.on('pageerror', (error) => session.errors.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => session.errors.push(`request failed: ${request.url()}`));
  await before(page);
  await page.goto(url + query);
  return session;
}

// Waits until a console line matches; returns it.
export async function awaitLine(session, pattern, seconds, from = 0) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const line = session.lines.slice(from).find((l) => pattern.test(l));
    if (line !== undefined) return line;
    if (Date.now() > end) throw new Error(`FAIL: no console line like ${pattern} within ${seconds} s`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

export async function awaitState(page, want, seconds) {
  await page.waitForFunction((s) => window.ri3plus && window.ri3plus.state() === s, want,
                             { timeout: seconds * 1000, polling: 50 });
}

// The game's 640x480 picture, as the page last showed it, as RGBA bytes.
export async function canvasPixels(page) {
  const dataUrl = await page.evaluate(() => window.ri3plus.picture());
  return decodePng(Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
}

export function decodePng(bytes) {
  const png = PNG.sync.read(bytes);
  return { width: png.width, height: png.height, data: png.data };
}

export function readPng(path) {
  return decodePng(readFileSync(path));
}

// Pixels whose colour differs (alpha ignored); pictures of different sizes differ everywhere.
export function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Math.max(a.width * a.height, b.width * b.height);
  let n = 0;
  for (let i = 0; i < a.data.length; i += 4)
    if (a.data[i] !== b.data[i] || a.data[i + 1] !== b.data[i + 1] || a.data[i + 2] !== b.data[i + 2]) ++n;
  return n;
}

// Where a screen pixel's centre is in the page, for a real click.
export async function screenToPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('screen').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x + 0.5) * r.width / 640, y: r.top + (y + 0.5) * r.height / 480, rect: r };
}

// A click of the player's on screen pixel (x, y), once the game waits for one: pressed, held 60 ms, released.
export async function clickWhenIdle(page, x, y, seconds = 30) {
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: seconds * 1000, polling: 20 });
  const at = await screenToPage(page, x, y);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  await page.waitForTimeout(60);
  await page.mouse.up();
}

// A folder removed with the test.
export function tempDir(checks) {
  const dir = mkdtempSync(join(tmpdir(), 'ri3web-'));
  checks.cleanups.push(() => rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The real binary headless on a copy of the data set: { code, out, err, dir } (dir/data is the data folder).
export function runHeadless(checks, args, dataDir, script, extra = [], prepare = () => {}) {
  const dir = tempDir(checks);
  cpSync(dataDir, join(dir, 'data'), { recursive: true });
  prepare(join(dir, 'data'));
  const command = ['--headless', '--trace', '--data', 'data'];
  if (script !== null) {
    writeFileSync(join(dir, 'script.txt'), script);
    command.push('--input', 'script.txt');
  }
  const result = spawnSync(args.ri3plus, [...command, ...extra], { cwd: dir, encoding: 'latin1', timeout: 60000 });
  return { code: result.status, out: result.stdout, err: result.stderr, dir };
}

// The click lines of an input script: [{ x, y }].
export function scriptClicks(text) {
  return text.split('\n').map((l) => l.trim().split(/\s+/)).filter((w) => w[0] === 'click')
    .map((w) => ({ x: Number(w[1]), y: Number(w[2]) }));
}
