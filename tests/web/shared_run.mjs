// Recordings across the hosts, a run shared by link, and a video of the canvas:
// - a headless run's recording, dropped onto the page, replays there to the same FACE.DAT, grade and scenes;
// - the page records that run too (its first line naming the start time), and its recording replays headless
//   to the same FACE.DAT, grade and scenes;
// - "Share this run" copies a link; opened in a fresh browser it plays the run to the same FACE.DAT, says it is
//   a shared run, and keeps nothing in the viewer's storage;
// - a damaged link and a cut one are refused with a clear message, and no run starts;
// - "Record video" makes a WebM of the canvas at 640x480, as long as it recorded (ffprobe).
//   node shared_run.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, awaitState, openPage, parseArgs, runHeadless, startBrowser, tempDir,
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
  const player = await openPage(browser, url, { query: '?trace=1' });
  await player.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await awaitState(player.page, 'running', 30);
  let from = player.lines.length;
  await drop(player.page, 'rec.txt', headlessRecording);
  // The run on show when the file came is stopped (its own exit line), and the replay begins.
  await awaitLine(player, / exit 0$/, 30, from);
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
  await player.context.close();

  const fragment = link.slice(link.indexOf('#'));
  const viewer = await openPage(browser, url, { query: `?trace=1${fragment}` });
  await awaitLine(viewer, / exit 0$/, 120);
  await awaitState(viewer.page, 'ended', 10);
  checks.equal(await viewer.page.evaluate(() => window.ri3plus.runFaceDat()), want.faceDat,
               'the link, opened in a fresh browser, plays the run to its FACE.DAT');
  checks.equal(grade(viewer.lines), want.grade, 'and its grade');
  checks.equal(JSON.stringify(scenes(viewer.lines)), JSON.stringify(want.scenes), 'and its scenes');
  checks.equal(await viewer.page.evaluate(() => localStorage.getItem('ri3plus:FACE.DAT')), null,
               'and keeps no FACE.DAT in the viewer\'s storage');
  checks.equal(await viewer.page.evaluate(() => window.ri3plus.faceDat()), null, 'nor offers one as the viewer\'s');
  checks.equal((await viewer.page.textContent('#watching')).trim().replace(/\s+/g, ' '),
               'Watching a shared run — Play it yourself', 'the page says it plays a shared run');
  checks.ok(viewer.errors.length === 0, 'no console errors', viewer.errors.join(' | '));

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
  await viewer.context.close();

  // A damaged link and a cut one: a clear refusal, no run.
  const payload = fragment.slice(fragment.lastIndexOf('.') + 1);
  const middle = Math.floor(payload.length / 2);
  const damaged = fragment.slice(0, fragment.length - payload.length) + payload.slice(0, middle) +
                  (payload[middle] === 'A' ? 'B' : 'A') + payload.slice(middle + 1);
  for (const [what, bad] of [['a damaged link', damaged], ['a cut link', fragment.slice(0, fragment.length - 40)]]) {
    const session = await openPage(browser, url, { query: `?trace=1${bad}` });
    await awaitState(session.page, 'failed', 30);
    const status = await session.page.textContent('#message');
    checks.ok(/damaged or cut short/.test(status), `${what} is refused with a clear message`, status);
    await session.page.waitForTimeout(1000);
    checks.ok(!session.lines.some((l) => / begin /.test(l)), `${what} starts no run`);
    await session.context.close();
  }
});
