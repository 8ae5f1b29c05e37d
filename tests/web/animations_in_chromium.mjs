// The animations a headless run writes (--gif and --animation .webp), as Chromium reads them (WebCodecs'
// ImageDecoder): the same frames in both, no delay a browser would stretch (under 20 ms), the whole as long
// as the run and the farewell's 3 s, and the last picture the farewell, pixel for pixel as the run showed it.
//   node animations_in_chromium.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, decodePng, differingPixels, openPage, parseArgs, readPng, runHeadless, startBrowser,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the animations in Chromium', 150);

await checks.run(async () => {
  const run = runHeadless(checks, args, args.data, readFileSync(args.script, 'latin1'),
                          ['--gif', 'run.gif', '--animation', 'run.webp', '--scene-shots', '--shots', '.']);
  checks.equal(run.code, 0, 'the headless run ends normally');
  const exit = run.err.split('\n').find((l) => / exit 0$/.test(l));
  if (!exit) checks.fatal('the run traced no exit');
  const runMs = Math.round(Number(exit.slice(2, exit.indexOf(' '))) * 1000);
  const farewellName = readdirSync(run.dir).find((n) => n.endsWith('-Farewell.png'));
  if (!farewellName) checks.fatal('no scene shot of the farewell');
  const farewell = readPng(join(run.dir, farewellName));

  const { browser, url } = await startBrowser(checks, args.site);
  // A blank page of our own origin: ImageDecoder wants a secure one, and the game need not run beside it.
  const { page } = await openPage(browser, `${url}blank.html`, {
    before: (p) => p.route('**/blank.html', (route) => route.fulfill({ body: '<!doctype html>', contentType: 'text/html' })),
  });
  const played = {};
  for (const [file, type] of [['run.gif', 'image/gif'], ['run.webp', 'image/webp']]) {
    const base64 = readFileSync(join(run.dir, file)).toString('base64');
    played[file] = await page.evaluate(async ({ base64, type }) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const decoder = new ImageDecoder({ data: bytes, type });
      await decoder.tracks.ready;
      await decoder.completed;
      const track = decoder.tracks.selectedTrack;
      const durations = [];
      let last = null;
      for (let i = 0; i < track.frameCount; ++i) {
        const { image } = await decoder.decode({ frameIndex: i });
        durations.push(image.duration / 1000);
        if (i === track.frameCount - 1) {
          const canvas = document.createElement('canvas');
          canvas.width = image.displayWidth;
          canvas.height = image.displayHeight;
          canvas.getContext('2d').drawImage(image, 0, 0);
          last = canvas.toDataURL('image/png');
        }
        image.close();
      }
      return { durations, repetition: track.repetitionCount, last };
    }, { base64, type });
  }
  for (const [file, p] of Object.entries(played)) {
    const total = p.durations.reduce((a, b) => a + b, 0);
    checks.ok(Math.abs(total - (runMs + 3000)) <= 10, `${file}: ${total} ms, the run's ${runMs} ms and 3 s`);
    const shortest = Math.min(...p.durations);
    checks.ok(shortest >= 20, `${file}: no frame under 20 ms (the shortest ${shortest} ms)`);
    checks.ok(p.durations[p.durations.length - 1] >= 3000, `${file}: the last frame held 3 s`);
    checks.equal(p.repetition, Infinity, `${file}: played in a loop`);
    const last = Buffer.from(p.last.slice(p.last.indexOf(',') + 1), 'base64');
    checks.equal(differingPixels(decodePng(last), farewell), 0, `${file}: the last picture is the farewell`);
  }
  checks.equal(JSON.stringify(played['run.webp'].durations), JSON.stringify(played['run.gif'].durations),
               'the WebP has the GIF\'s frames and delays');
});
