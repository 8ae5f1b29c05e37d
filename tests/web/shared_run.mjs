// Recordings across the hosts, a run shared by link, and a video of the canvas:
// - a headless run's recording, dropped onto the page, replays there to the same FACE.DAT, grade and scenes;
// - the page records that run too (its first line naming the start time), and its recording replays headless
//   to the same FACE.DAT, grade and scenes;
// - "Share this run" copies a link; opened in a fresh browser it plays the run to the same FACE.DAT, says it is
//   a shared run, and keeps nothing in the viewer's storage; in a Korean browser the same, the page's words
//   Korean;
// - a damaged link, a cut one (to "run=", to "run=1"), one of another version and a small one that inflates to
//   100 MiB are refused with a clear message, and no run starts;
// - a file dropped that is larger than a recording can be is refused, the run goes on;
// - a link opened in a tab already on the page replaces the run on show; ?input= beside a link plays the link's
//   run, and says so;
// - a link to the headless recording plays to the same FACE.DAT, grade and scenes on a page whose clock jumps
//   ahead at every look, as on a starved machine;
// - after watching a shared run, the player's own dropped recording keeps its FACE.DAT;
// - the downloads (screenshot, recording, video) are named for the date and time they were made;
// - "Record video" makes a WebM of the canvas at 640x480, as long as it recorded (ffprobe).
//   node shared_run.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateRawSync } from 'node:zlib';
import {
  Checks, awaitLine, awaitState, fastIntroAgain, openPage, parseArgs, runHeadless, serveLinkModules, startBrowser, tempDir,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('a shared run', 280);

const grade = (lines) => (lines.join('\n').match(/open (LV[A-E]\.SPR)/) || [])[1] || null;
const scenes = (lines) => lines.map((l) => (l.match(/^t=\S+ ((?:begin|end) \S+)$/) || [])[1]).filter(Boolean);

// What a headless replay of `recording` gives.
function replayHeadless(recording) {
  const run = runHeadless(checks, args, args.data, recording);
  if (run.code !== 0) checks.fatal(`a headless replay failed (${run.code}): ${run.err.slice(-300)}`);
  const lines = run.err.split('\n');
  return { faceDat: readFileSync(join(run.dir, 'data/FACE.DAT'), 'latin1'), grade: grade(lines), scenes: scenes(lines) };
}

// The local time a download's name ri3plus-YYYYMMDD-HHMMSS.ext says, in milliseconds.
function stampedAt(name) {
  const m = /^ri3plus-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)\./.exec(name);
  return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), Number(m[4]), Number(m[5]), Number(m[6])).getTime() : NaN;
}
// Whether a download's name is the time `at` (milliseconds), to the second it was made in.
const namedFor = (name, at) => Math.abs(stampedAt(name) - Math.floor(at / 1000) * 1000) <= 1000;

// The page's clock (performance.now(), which the game's program time is) `ms` further on at every look: a
// machine so starved that each of the game's calls to the host takes that long. Its timers keep their time.
function jumpingClock(ms) {
  const realNow = performance.now.bind(performance);
  let ahead = 0;
  performance.now = () => realNow() + (ahead += ms);
}

// Drops `text` onto the page as a file.
async function drop(page, name, text) {
  await page.evaluate(({ name, text }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(text, (c) => c.charCodeAt(0))], name, { type: 'text/plain' }));
    for (const type of ['dragover', 'drop'])
      document.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { name, text });
}

await checks.run(async () => {
  // A recording made headless, and what it gives.
  const first = runHeadless(checks, args, args.data, readFileSync(args.script, 'latin1'), ['--record', 'rec.txt']);
  if (first.code !== 0) checks.fatal(`the headless run failed (${first.code}): ${first.err.slice(-300)}`);
  const headlessRecording = readFileSync(join(first.dir, 'rec.txt'), 'latin1');
  const want = replayHeadless(headlessRecording);

  const { browser, url } = await startBrowser(checks, args.site);
  const player = await openPage(browser, url, { query: '?trace=1', fastIntro: true, before: serveLinkModules });
  await player.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await awaitState(player.page, 'running', 30);
  // A file larger than a recording can be: refused at once, the run goes on.
  await player.page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array((64 << 20) + 1)], 'huge.txt', { type: 'text/plain' }));
    for (const type of ['dragover', 'drop'])
      document.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
  });
  await player.page.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
  checks.ok(/huge\.txt is larger than a recording can be \(64 MiB\)/.test(await player.page.textContent('#message')) &&
            (await player.page.evaluate(() => window.ri3plus.state())) === 'running',
            'a dropped file larger than a recording can be is refused, the run goes on',
            await player.page.textContent('#message'));
  // A screenshot is named for when it was taken.
  const shotAt = Date.now();
  const [shot] = await Promise.all([player.page.waitForEvent('download'), player.page.click('#screenshot')]);
  checks.ok(namedFor(shot.suggestedFilename(), shotAt), 'a screenshot is named for the date and time it was taken',
            `${shot.suggestedFilename()} at ${new Date(shotAt).toString()}`);
  let from = player.lines.length;
  await drop(player.page, 'rec.txt', headlessRecording);
  // The run on show when the file came is stopped (its own exit line), and the replay begins, on the fast
  // clock (it never rests for input: to its end).
  await awaitLine(player, / exit 0$/, 30, from);
  await fastIntroAgain(player.page);
  from = player.lines.findIndex((l, i) => i >= from && / exit 0$/.test(l)) + 1;
  await awaitLine(player, / exit 0$/, 120, from);
  await awaitState(player.page, 'ended', 10);
  const played = player.lines.slice(from);
  checks.equal(await player.page.evaluate(() => window.ri3plus.runFaceDat()), want.faceDat,
               'the headless recording, dropped onto the page, replays to its FACE.DAT');
  checks.equal(grade(played), want.grade, `and its grade (${want.grade})`);
  checks.equal(JSON.stringify(scenes(played)), JSON.stringify(want.scenes), 'and its scenes');

  // The page's own recording of that run, replayed headless.
  const pageRecording = await player.page.evaluate(() => window.ri3plus.recording());
  checks.ok(pageRecording !== null && /^# ri3plus \S+ recording, started at \d\d:\d\d:\d\d\.\d\d\d\n/.test(pageRecording),
            'the page recorded the run, its first line naming the start time', pageRecording && pageRecording.split('\n')[0]);
  const fromPage = replayHeadless(pageRecording);
  checks.equal(fromPage.faceDat, want.faceDat, 'the page\'s recording replays headless to the same FACE.DAT');
  checks.equal(fromPage.grade, want.grade, 'and the same grade');
  checks.equal(JSON.stringify(fromPage.scenes), JSON.stringify(want.scenes), 'and the same scenes');
  const [download] = await Promise.all([player.page.waitForEvent('download'), player.page.click('#recording')]);
  checks.ok(/^ri3plus-\d{8}-\d{6}\.txt$/.test(download.suggestedFilename()), 'Download recording offers it',
            download.suggestedFilename());
  // Named for the run's start: its date today, its time the one the recording's first line gives.
  const startedAt = pageRecording.match(/started at (\d\d):(\d\d):(\d\d)/);
  const today = new Date();
  const runStart = new Date(today.getFullYear(), today.getMonth(), today.getDate(), Number(startedAt[1]),
                            Number(startedAt[2]), Number(startedAt[3])).getTime();
  checks.ok(namedFor(download.suggestedFilename(), runStart), 'the recording is named for the date and time its run began',
            `${download.suggestedFilename()}, started at ${startedAt[0]}`);
  checks.equal(readFileSync(await download.path(), 'latin1'), pageRecording, 'the download is the recording');

  // Any text comes back from a link exactly: the recording's lines written short, everything else as it was.
  const odd = ['wait 10\nmove 321 239\nmove 0 479\npress left\nw5\nm-3,2\n\\\\x\nwait 012\nmove 05 3\nmove 1 2 \n\nclick 3 4',
               '66 312 245\n0 312 245 1\n50 313 240 3\ns5\ns-3,2\n12 3 4 8\n012 3 4\n66 312 245 0', '', '# only a comment', 'move 639 0\r\nwait 7\r\n', 'é\u00ff\u0001'];
  const back = await player.page.evaluate(async (texts) => {
    const { decodeRun, encodeRun } = await import(new URL('link.js', location.href).href);
    return Promise.all(texts.map(async (t) => (await decodeRun(await encodeRun(t))) === t));
  }, odd);
  checks.ok(back.every(Boolean), 'a link gives back any text exactly, by the browser\'s own deflate', JSON.stringify(back));

  // Shared by link.
  await player.page.click('#share');
  await player.page.waitForFunction(() => window.ri3plus.sharedLink() !== null, null, { timeout: 10000 });
  const link = await player.page.evaluate(() => window.ri3plus.sharedLink());
  checks.equal(await player.page.evaluate(() => navigator.clipboard.readText()), link, 'Share this run copies the link');
  checks.ok(link.startsWith(url) && link.includes('#run='), `the link holds the run in its fragment (${link.length} characters)`);
  console.log(`link length for ${args.script.split('/').pop()}: ${link.length} characters`);

  // The link opened in this tab, already on the page: its run replaces the one on show.
  const fragmentOf = link.slice(link.indexOf('#'));
  from = player.lines.length;
  await player.page.evaluate((f) => { location.hash = f; }, fragmentOf);
  await awaitLine(player, / begin /, 30, from);
  checks.ok(await player.page.evaluate(() => window.ri3plus.watching() && window.ri3plus.state() === 'running') &&
            await player.page.isVisible('#watching'),
            'a link opened in a tab already on the page plays its run there, as a shared run');
  await player.context.close();

  const fragment = link.slice(link.indexOf('#'));
  // The link opened in a fresh browser whose language is `locale` plays the run to its end.
  const watchLink = async (locale, what) => {
    const session = await openPage(browser, url, { query: `?trace=1${fragment}`, fastIntro: true, locale,
                                                     before: serveLinkModules });
    await awaitLine(session, / exit 0$/, 120);
    await awaitState(session.page, 'ended', 10);
    checks.equal(await session.page.evaluate(() => window.ri3plus.runFaceDat()), want.faceDat,
                 `${what} plays the run to its FACE.DAT`);
    checks.equal(grade(session.lines), want.grade, `${what}: its grade`);
    checks.equal(JSON.stringify(scenes(session.lines)), JSON.stringify(want.scenes), `${what}: its scenes`);
    return session;
  };
  const viewer = await watchLink('en-US', 'the link in a fresh browser');
  checks.equal(await viewer.page.evaluate(() => localStorage.getItem('ri3plus:FACE.DAT')), null,
               'and keeps no FACE.DAT in the viewer\'s storage');
  checks.equal(await viewer.page.evaluate(() => window.ri3plus.faceDat()), null, 'nor offers one as the viewer\'s');
  checks.equal((await viewer.page.textContent('#watching')).trim().replace(/\s+/g, ' '),
               'Watching a shared run — Play it yourself', 'the page says it plays a shared run');
  checks.ok(viewer.errors.length === 0, 'no console errors', viewer.errors.join(' | '));

  // The headless recording's link on a starved page: a stall between a press and the hot spots' reads once
  // brought the release and the next press to those reads, and the board lost the click.
  const headlessLink = await viewer.page.evaluate(async (text) =>
    (await import(new URL('link.js', location.href).href)).encodeRun(text), headlessRecording);
  const starved = await openPage(browser, url, { query: `?trace=1#${headlessLink}`,
                                                 before: (page) => page.addInitScript(jumpingClock, 20) });
  const ended = await awaitLine(starved, / exit \d+$/, 60).catch(() => 'no exit within 60 s');
  checks.ok(/ exit 0$/.test(ended), 'a link played on a page whose clock jumps 20 ms at every look plays to the end',
            ended);
  checks.equal(await starved.page.evaluate(() => window.ri3plus.runFaceDat()), want.faceDat, 'to its FACE.DAT');
  checks.equal(grade(starved.lines), want.grade, 'and its grade');
  checks.equal(JSON.stringify(scenes(starved.lines)), JSON.stringify(want.scenes), 'and its scenes');
  await starved.context.close();

  // A video of the same run played again.
  const videos = tempDir(checks);
  await viewer.page.click('#again');
  await awaitState(viewer.page, 'running', 10);
  await viewer.page.click('#video');
  const recordFrom = Date.now();
  await viewer.page.waitForTimeout(4000);
  const [videoDownload] = await Promise.all([viewer.page.waitForEvent('download'), viewer.page.click('#video')]);
  const seconds = (Date.now() - recordFrom) / 1000;
  checks.ok(/^ri3plus-\d{8}-\d{6}\.webm$/.test(videoDownload.suggestedFilename()), 'Record video offers a WebM',
            videoDownload.suggestedFilename());
  const webm = join(videos, 'run.webm');
  await videoDownload.saveAs(webm);
  const probe = spawnSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
                                      'stream=codec_name,width,height:packet=pts_time', '-of', 'json', webm],
                          { encoding: 'utf8' });
  if (probe.error) checks.fatal(`ffprobe cannot run (${probe.error.message}): make deps installs ffmpeg`);
  const info = JSON.parse(probe.stdout || '{}');
  const stream = (info.streams || [])[0] || {};
  checks.ok(stream.width === 640 && stream.height === 480, `the video is 640x480, the picture's own size (${stream.codec_name})`,
            `${stream.width}x${stream.height}`);
  const times = (info.packets || []).map((p) => Number(p.pts_time)).filter((t) => !Number.isNaN(t));
  const length = times.length ? Math.max(...times) : 0;
  checks.ok(length > seconds - 1.5 && length <= seconds + 0.5, `the video lasts as long as it recorded (${length.toFixed(2)} s of ${seconds.toFixed(2)} s)`);
  checks.ok(namedFor(videoDownload.suggestedFilename(), recordFrom), 'the video is named for the date and time it began',
            videoDownload.suggestedFilename());

  // After the shared run, the player's own recording dropped there: its FACE.DAT is the player's, kept.
  from = viewer.lines.length;
  await drop(viewer.page, 'rec.txt', headlessRecording);
  await awaitLine(viewer, / exit 0$/, 30, from);
  await fastIntroAgain(viewer.page);
  from = viewer.lines.findIndex((l, i) => i >= from && / exit 0$/.test(l)) + 1;
  await awaitLine(viewer, / exit 0$/, 120, from);
  await awaitState(viewer.page, 'ended', 10);
  checks.ok(!(await viewer.page.evaluate(() => window.ri3plus.watching())) && !(await viewer.page.isVisible('#watching')),
            'after a shared run, a dropped recording is the player\'s own run');
  checks.equal(await viewer.page.evaluate(() => window.ri3plus.faceDat()), want.faceDat, 'and keeps its FACE.DAT');
  checks.equal(await viewer.page.evaluate(() => localStorage.getItem('ri3plus:FACE.DAT')), want.faceDat,
               'in the storage too');
  await viewer.context.close();

  // The link opened in a browser whose language is Korean: the page around the run says all it says in Korean,
  // and the run is the same run.
  const korean = await watchLink('ko-KR', 'the link in a Korean browser');
  const said = await korean.page.evaluate(() => ({
    lang: document.documentElement.lang,
    watching: document.getElementById('watching').textContent.trim().replace(/\s+/g, ' '),
    again: document.getElementById('again').textContent,
    announced: document.getElementById('announce').textContent,
  }));
  checks.equal(JSON.stringify(said), JSON.stringify({ lang: 'ko', watching: '공유된 플레이를 보는 중 — 직접 해 보기',
                                                      again: '다시 하기', announced: '플레이가 끝났습니다' }),
               'in Korean, the page says it plays a shared run, offers another and announces the end in Korean');
  checks.ok(korean.errors.length === 0, 'in Korean, no console errors', korean.errors.join(' | '));
  await korean.context.close();

  // ?input= beside a link: the link's run is played, and the page says so; the script is never fetched.
  const asked = [];
  const both = await openPage(browser, url, {
    query: `?trace=1&input=demo.txt${fragment}`,
    before: (page) => page.on('request', (r) => asked.push(new URL(r.url()).pathname)),
  });
  await awaitState(both.page, 'running', 30);
  await both.page.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
  checks.ok(await both.page.evaluate(() => window.ri3plus.watching()) &&
            /names two runs: the page plays the shared run of its link, not the input script demo\.txt/
              .test(await both.page.textContent('#message')) && !asked.includes('/demo.txt'),
            'an address with ?input= and a link plays the link\'s run, and says so', await both.page.textContent('#message'));
  await both.context.close();

  // A damaged link and a cut one: a clear refusal, no run.
  const payload = fragment.slice(fragment.lastIndexOf('.') + 1);
  const middle = Math.floor(payload.length / 2);
  const damaged = fragment.slice(0, fragment.length - payload.length) + payload.slice(0, middle) +
                  (payload[middle] === 'A' ? 'B' : 'A') + payload.slice(middle + 1);
  const bomb = `#run=1.00000000.${deflateRawSync(Buffer.alloc(100 << 20, 10), { level: 9 }).toString('base64url')}`;
  const refused = [
    ['a damaged link', damaged, /damaged or cut short/], ['a cut link', fragment.slice(0, fragment.length - 40), /damaged or cut short/],
    ['a link cut after "run="', '#run=', /damaged or cut short/], ['a link cut after "run=1"', '#run=1', /damaged or cut short/],
    ['a link of another version', fragment.replace('#run=1.', '#run=2.'), /damaged or cut short/],
    [`a link of ${Math.round(bomb.length / 1024)} KB that inflates to 100 MiB of newlines`, bomb, /damaged or too large/],
    ['a damaged link in a Korean browser', damaged, /^공유된 플레이의 링크가 손상되었거나 잘려서 재생할 수 없습니다\.\n링크를 다시 보내 달라고 하거나/,
     'ko-KR'],
  ];
  for (const [what, bad, message, locale] of refused) {
    const session = await openPage(browser, url, { query: `?trace=1${bad}`, locale });
    await awaitState(session.page, 'failed', 30);
    const status = await session.page.textContent('#message');
    checks.ok(message.test(status), `${what} is refused with a clear message`, status);
    await session.page.waitForTimeout(1000);
    checks.ok(!session.lines.some((l) => / begin /.test(l)), `${what} starts no run`);
    await session.context.close();
  }
});
