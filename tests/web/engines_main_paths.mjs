// The page's main paths in one engine of the table (tests/shared/engines/), by real clicks and keys:
// - a whole run through an input script's choices ends with the headless run's FACE.DAT and grade, the still
//   credit screen pixel for pixel as the headless picture (on the canvas and in the F12 screenshot), the
//   farewell and exit status 0;
// - F11 shows the picture in fullscreen and takes it out; after a download, fullscreen comes, or the page says
//   why not (never blaming a page that embeds it when there is none) and comes once the page has the focus back;
// - "Record video" saves a video ffprobe reads, 640x480, as long as it recorded, in a type the engine offers
//   and named for it; where the engine cannot record, the button says so instead of offering it;
// - the run's recording downloads; "Share this run" copies the link to it, and where the browser will not
//   copy it the link stands in a field the player can select whole, wrapping on a phone's 390 px;
// - meanwhile, from the start, a link to the headless run's recording, opened in a fresh profile, plays the
//   run to the same FACE.DAT and grade and keeps nothing;
// - with the network gone, a reload plays the game from the offline copy to the face shape board.
//   node engines_main_paths.mjs --engine firefox|webkit|chromium --site DIR --ri3plus BIN --data DIR --script FILE
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, differingPixels, decodePng, linkModules, parseArgs, readPng, runHeadless, scriptClicks, tempDir,
} from '../shared/harness.mjs';
import { ENGINES } from '../shared/engines/engines.mjs';
import {
  awaitDownload, awaitLine, awaitState, clickElement, clickWhenIdle, downloadCount, errors, lines, picture,
  screenToPage, waitFor,
} from '../shared/engines/game.mjs';
import { serveSite } from '../shared/engines/site.mjs';

const args = parseArgs();
const engine = ENGINES[args.engine];
const checks = new Checks(`the main paths in ${engine ? engine.label : args.engine}`, 280);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const grade = (text) => (text.match(/open (LV[A-E]\.SPR)/) || [])[1] || null;
const fullscreen = (tab) => tab.evaluate(() => document.fullscreenElement !== null);
// Whether fullscreen comes (or goes, with `want` false, and the picture is back at twice its size: a click
// aimed at it while it is still laid out for the screen lands elsewhere) within five seconds.
const fullscreenComes = (tab, want = true) => waitFor(tab, (w) => (document.fullscreenElement !== null) === w &&
  (w || document.getElementById('screen').getBoundingClientRect().width === 1280), want, 5, 'fullscreen')
  .then(() => true, () => false);

// What ffprobe reads of a video: its first video stream and its length.
function probe(file) {
  const run = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
                                    'stream=codec_name,width,height:packet=pts_time', '-of', 'json', file],
                        { encoding: 'utf8' });
  if (run.error) checks.fatal(`ffprobe cannot run (${run.error.message}): make deps installs ffmpeg`);
  const info = JSON.parse(run.stdout || '{}');
  const times = (info.packets || []).map((p) => Number(p.pts_time)).filter((t) => !Number.isNaN(t));
  return { stream: (info.streams || [])[0] || {}, length: times.length ? Math.max(...times) : 0 };
}

// F11 with a download just made: fullscreen, or the true reason and fullscreen once the page has the focus.
async function fullscreenAfterDownload(tab, what) {
  await tab.press('F11');
  const outcome = await waitFor(tab, () => (document.fullscreenElement ? 'fullscreen'
    : !document.getElementById('messages').hidden && document.getElementById('message').textContent), null, 5,
                                `fullscreen or a word about it after ${what}`);
  if (outcome !== 'fullscreen') {
    checks.ok(!/embed|iframe/i.test(outcome) && /focus/.test(outcome),
              `after ${what}, refused fullscreen is said for what it is, not blamed on embedding`, outcome);
    // The player comes back to the page and clicks in it.
    await tab.focusPage();
    await clickElement(tab, '#message');
    checks.ok(await fullscreenComes(tab), `after ${what}, fullscreen comes once the page has the focus back`);
  } else {
    checks.ok(true, `after ${what}, F11 shows the picture in fullscreen`);
  }
  if (await fullscreen(tab)) {
    await tab.press('F11');
    await fullscreenComes(tab, false);
  }
  await clickElement(tab, '#dismiss');
}

await checks.run(async () => {
  if (!engine) checks.fatal(`no engine "${args.engine}" (${Object.keys(ENGINES).join(', ')})`);
  if (!existsSync(engine.executable)) checks.fatal(`no ${engine.executable}: make deps installs it`);
  const script = readFileSync(args.script, 'latin1');
  const headless = runHeadless(checks, args, args.data, script, ['--scene-shots', '--shots', '.', '--record', 'rec.txt']);
  if (headless.code !== 0) checks.fatal(`the headless run failed (${headless.code}): ${headless.err.slice(-300)}`);
  const wantFaceDat = readFileSync(join(headless.dir, 'data/FACE.DAT'), 'latin1');
  const wantGrade = grade(headless.err);
  const resultShot = readdirSync(headless.dir).find((name) => /^\d+-Result\.png$/.test(name));
  if (!resultShot) checks.fatal('the headless run wrote no picture of the result scene');
  const wantStill = readPng(join(headless.dir, resultShot));

  const site = await serveSite(checks, args.site, tempDir(checks), linkModules(), { fastIntro: true });
  const browser = await engine.launch();
  checks.cleanups.push(() => browser.close());
  const tab = await browser.open(`${site.url}?trace=1`);
  checks.cleanups.push(async () => {
    if (checks.failures) console.log(`the page's last console lines:\n  ${(await lines(tab)).slice(-12).join('\n  ')}`);
  });

  await awaitLine(tab, /begin FaceShapeBoard$/, 60);
  const { rect } = await screenToPage(tab, 0, 0);
  checks.ok(rect.width === 1280 && rect.height === 960, 'the picture is shown at twice its size', `${rect.width}x${rect.height}`);

  // Fullscreen by F11, and out again.
  await tab.press('F11');
  checks.ok(await fullscreenComes(tab), 'F11 shows the picture in fullscreen');
  await tab.press('F11');
  checks.ok(await fullscreenComes(tab, false), 'F11 again leaves fullscreen');

  // F12 saves the picture; fullscreen after that download.
  let downloadsSeen = await downloadCount(tab);
  await waitFor(tab, () => window.ri3plus.idle(), null, 30, 'the board waiting');
  const shown = await picture(tab);
  await tab.press('F12');
  const shot = await awaitDownload(tab, downloadsSeen++);
  checks.ok(/^ri3plus-\d{8}-\d{6}\.png$/.test(shot.name), 'F12 downloads ri3plus-YYYYMMDD-HHMMSS.png', shot.name);
  checks.equal(differingPixels(decodePng(shot.bytes), shown), 0, 'the screenshot is the picture shown');
  await fullscreenAfterDownload(tab, 'a screenshot');

  // Meanwhile a link to the headless run, made as the page makes its links, plays in a fresh profile (its
  // window opened now: it takes the focus from this one, which F11 wants).
  const headlessFragment = await tab.evaluate(async (text) => (await import(new URL('link.js', location.href).href)).encodeRun(text),
                                              readFileSync(join(headless.dir, 'rec.txt'), 'latin1'));
  const watched = (async () => {
    const viewer = await browser.open(`${(await site.another()).url}?trace=1#${headlessFragment}`);
    await awaitLine(viewer, / exit 0$/, 150);
    await awaitState(viewer, 'ended', 10);
    checks.equal(await viewer.evaluate(() => window.ri3plus.runFaceDat()), wantFaceDat,
                 'a link, opened in a fresh profile, plays the run to its FACE.DAT');
    checks.equal(grade((await lines(viewer)).join('\n')), wantGrade, 'and its grade');
    checks.equal(await viewer.evaluate(() => localStorage.getItem('ri3plus:FACE.DAT')), null, 'and keeps no FACE.DAT');
    checks.equal(await viewer.evaluate(() => window.ri3plus.watching()), true, 'and says it plays a shared run');
    checks.ok((await errors(viewer)).length === 0, 'no console errors watching it', (await errors(viewer)).join(' | '));
    await viewer.close();
  })();
  watched.catch(() => {});  // awaited at the end

  // "Record video" where the engine records, while the first boards are played.
  const video = await tab.evaluate(() => {
    const b = document.getElementById('video');
    return { shown: !b.hidden, disabled: b.disabled, title: b.title };
  });
  let recordFrom = null;
  if (video.shown && !video.disabled) {
    await clickElement(tab, '#video');
    recordFrom = Date.now();
  } else {
    checks.ok(video.shown && /cannot record/.test(video.title), 'where the engine cannot record video, the button says so',
              JSON.stringify(video));
  }

  // The whole run by clicks; after each OK the next board begins.
  let board = 1;
  const clicks = scriptClicks(script);
  for (const { x, y } of clicks) {
    await clickWhenIdle(tab, x, y);
    if (!(board === 1 ? x === 380 && y === 315 : x === 430 && y === 287)) continue;
    ++board;
    await awaitLine(tab, board <= 6 ? new RegExp(`begin SelectionBoard${board}$`) : /begin Result$/, 20);
    if (board === 3 && recordFrom !== null) {
      await sleep(Math.max(0, 3000 - (Date.now() - recordFrom)));
      await clickElement(tab, '#video');
      const seconds = (Date.now() - recordFrom) / 1000;
      const saved = await waitFor(tab, (f) => (window.ri3test.downloads.length > f && window.ri3test.downloads[f].size >= 0)
        || (!document.getElementById('messages').hidden && document.getElementById('message').textContent), downloadsSeen, 15,
                                  'a video or a word about it');
      if (saved === true) {
        const file = await awaitDownload(tab, downloadsSeen++);
        const type = /^video\/mp4/.test(file.type) ? 'mp4' : 'webm';
        checks.ok(new RegExp(`^ri3plus-\\d{8}-\\d{6}\\.${type}$`).test(file.name), `Record video saves a .${type} named for its type`,
                  `${file.name} (${file.type})`);
        checks.ok(file.size > 0, 'the video is not empty', `${file.size} bytes`);
        const path = join(tempDir(checks), file.name);
        writeFileSync(path, file.bytes);
        const { stream, length } = probe(path);
        checks.ok(stream.width === 640 && stream.height === 480, `the video is 640x480 (${stream.codec_name})`,
                  `${stream.width}x${stream.height}`);
        checks.ok(length > seconds - 1.5 && length <= seconds + 0.5,
                  `the video lasts as long as it recorded (${length.toFixed(2)} s of ${seconds.toFixed(2)} s)`);
        await fullscreenAfterDownload(tab, 'a video');
      } else {
        checks.ok(false, 'Record video saves a video', saved);
        await clickElement(tab, '#dismiss');
      }
    }
    if (board > 6) break;
  }

  await awaitLine(tab, /open ANI3\.SPR$/, 30);
  checks.equal(grade((await lines(tab)).join('\n')), wantGrade, 'the grade picture as in the headless run');
  checks.equal(await tab.evaluate(() => window.ri3plus.faceDat()), wantFaceDat, 'FACE.DAT as in the headless run');

  // A click ends the animation; the credit screen then stands still for five seconds.
  await sleep(300);
  const centre = await screenToPage(tab, 320, 240);
  await tab.click(centre.x, centre.y);
  // Looked for from the emblem's coming on: the credits typed before it are no picture to look at, typed on the
  // fast clock.
  await tab.evaluate((until) => window.ri3FastIntro(until), 'open QOLM\\.SPR$');
  await awaitLine(tab, /open QOLM\.SPR$/, 60);
  let closest = Infinity;
  const end = Date.now() + 60000;
  while (Date.now() < end && closest > 0) {
    closest = Math.min(closest, differingPixels(await picture(tab), wantStill));
    if (closest > 0) await sleep(100);
  }
  checks.ok(closest === 0, 'the still credit screen equals the headless picture pixel for pixel', `${closest} pixels differ at best`);
  if (closest === 0) {
    await tab.press('F12');
    const still = await awaitDownload(tab, downloadsSeen++);
    checks.equal(differingPixels(decodePng(still.bytes), wantStill), 0, 'and so does its F12 screenshot');
  }
  await awaitState(tab, 'ended', 60);
  checks.equal(await tab.evaluate(() => window.ri3plus.exitCode()), 0, 'the run ends with exit status 0');
  checks.ok((await lines(tab)).some((l) => l.includes("Thank you for using 'RI3+'.")), 'the farewell text screen');

  // The recording downloads.
  await clickElement(tab, '#recording');
  const recording = await awaitDownload(tab, downloadsSeen++);
  checks.ok(/^ri3plus-\d{8}-\d{6}\.txt$/.test(recording.name), 'Download recording offers it', recording.name);
  checks.equal(recording.bytes.toString('latin1'), await tab.evaluate(() => window.ri3plus.recording()),
               'the download is the run\'s recording');
  await clickElement(tab, '#dismiss');

  // Shared by link: copied; and where the browser will not copy it, shown whole in a field that wraps.
  await clickElement(tab, '#share');
  const link = await waitFor(tab, () => window.ri3plus.sharedLink(), null, 10, 'the shared link');
  await waitFor(tab, () => !document.getElementById('messages').hidden, null, 5, 'a word about the link');
  await tab.evaluate(() => window.ri3test.readClipboardAtNextClick());
  await clickElement(tab, '#message');
  const clipboard = await waitFor(tab, () => {
    const c = window.ri3test.clipboard;
    return (c.text !== null || c.error !== null) && { ...c };
  }, null, 5, 'the clipboard read');
  checks.equal(clipboard.text, link, 'Share this run copies the link');
  checks.ok(link.startsWith(site.url) && link.includes('#run='), `the link holds the run in its fragment (${link.length} characters)`);
  await clickElement(tab, '#dismiss');
  await tab.setViewport({ width: 390, height: 844 });
  await tab.evaluate(() => {
    const refuse = () => Promise.reject(new DOMException('The browser refused', 'NotAllowedError'));
    navigator.clipboard.write = refuse;
    navigator.clipboard.writeText = refuse;
  });
  await clickElement(tab, '#share');
  const field = await waitFor(tab, () => {
    const f = document.querySelector('#message textarea, #message input');
    if (!f || !f.offsetParent) return null;
    const r = f.getBoundingClientRect();
    return { value: f.value, readOnly: f.readOnly, right: r.right, width: innerWidth, wraps: f.scrollWidth <= f.clientWidth,
             page: document.documentElement.scrollWidth };
  }, null, 5, 'the link in a field');
  checks.equal(field.value, link, 'a link the browser will not copy stands in a field');
  // MiniBrowser's window is no narrower than its tool bar: 447 px.
  checks.ok(field.readOnly && field.right <= field.width && field.wraps && field.page <= field.width && field.width <= 447,
            `the field wraps the link within the page's ${field.width} px (a phone's 390 asked)`,
            JSON.stringify({ ...field, value: undefined }));
  const selected = await tab.evaluate(async () => {
    const f = document.querySelector('#message textarea, #message input');
    f.dispatchEvent(new FocusEvent('focus'));
    f.focus();
    await new Promise((r) => setTimeout(r, 50));
    return f.selectionStart === 0 && f.selectionEnd === f.value.length;
  });
  checks.ok(selected, 'the field selects the whole link');
  await clickElement(tab, '#dismiss');

  // An engine whose recorder gives nothing (WebKitGTK on an older GStreamer): said, no empty file saved.
  if (recordFrom !== null) {
    await tab.evaluate(() => {
      window.MediaRecorder = class {
        static isTypeSupported() {
          return true;
        }
        constructor(stream) {
          this.stream = stream;
          this.mimeType = '';
        }
        start() {}
        stop() {
          setTimeout(() => this.onstop(), 10);
        }
      };
    });
    const before = await downloadCount(tab);
    await clickElement(tab, '#video');
    await sleep(500);
    await clickElement(tab, '#video');
    const said = await waitFor(tab, () => !document.getElementById('messages').hidden
      && document.getElementById('message').textContent, null, 10, 'a word about the empty video');
    const after = await tab.evaluate(() => ({ disabled: document.getElementById('video').disabled,
                                              title: document.getElementById('video').title }));
    checks.ok(/nothing/.test(said) && after.disabled && /cannot record/.test(after.title) && await downloadCount(tab) === before,
              'a video the browser left empty is said, not saved, and not offered again', `${said} | ${JSON.stringify(after)}`);
    await clickElement(tab, '#dismiss');
  }
  checks.ok((await errors(tab)).length === 0, 'no console errors', (await errors(tab)).join(' | '));
  await tab.setViewport({ width: 1400, height: 1050 });

  checks.equal(await tab.evaluate(async (f) => (await import(new URL('link.js', location.href).href)).decodeRun(f),
                                  link.slice(link.indexOf('#') + 1)),
               await tab.evaluate(() => window.ri3plus.recording()), 'the link holds the run\'s own recording');

  // This tab reloaded with the network gone.
  // The copy is named for the build: "ri3plus-" and the digest of the page's files.
  await waitFor(tab, async () => {
    const name = (await caches.keys()).find((key) => key.startsWith('ri3plus-'));
    return name !== undefined && (await (await caches.open(name)).keys()).length >= 8;
  }, null, 20, 'the offline copy');
  site.setOffline(true);
  await tab.reload();
  await awaitState(tab, 'running', 30);
  await awaitLine(tab, / begin FaceShapeBoard$/, 60);
  checks.ok(true, 'offline, a reload plays the game to the face shape board');
  site.setOffline(false);
  await watched;
});
