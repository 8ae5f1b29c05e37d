// How long "Share this run" makes the link: for the demo run (assets/demo/demo.txt played by the page), and for
// a run played by hand for about three minutes (a hand simulated with real pointer events: the mouse wanders
// between the boards' buttons at 60 moves a second, rests now and then, and clicks through
// tests/runs/everything_changed.txt). The hand-played run's recording is replayed headless too, to the same
// FACE.DAT. Prints the figures; exit 1 when a run fails.
//   node bench/share_link_bench.mjs [--site DIR] [--ri3plus BIN] [--data DIR] [--minutes M] [--save FILE]
// (--save: the hand-played run's recording is written there too)
import { spawnSync } from 'node:child_process';
import { cpSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import {
  Checks, SOURCE_DIR, awaitLine, awaitState, openPage, parseArgs, screenToPage, scriptClicks, startBrowser, tempDir,
} from '../tests/shared/harness.mjs';

const args = parseArgs();
const minutes = Number(args.minutes || 3);
const checks = new Checks('the share link lengths', 120 + minutes * 60 * 2);

// Moves the pointer from `from` to `to` (screen pixels) along a bent line, a move every 16 ms.
async function wander(page, from, to, ms) {
  const steps = Math.max(1, Math.round(ms / 16));
  const bend = { x: (Math.random() - 0.5) * 120, y: (Math.random() - 0.5) * 120 };
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps, arc = Math.sin(Math.PI * t);
    const x = Math.min(639, Math.max(0, from.x + (to.x - from.x) * t + bend.x * arc));
    const y = Math.min(479, Math.max(0, from.y + (to.y - from.y) * t + bend.y * arc));
    const at = await screenToPage(page, Math.round(x), Math.round(y));
    await page.mouse.move(at.x, at.y);
    await page.waitForTimeout(16);
  }
}

async function share(page) {
  await page.click('#share');
  await page.waitForFunction(() => window.ri3plus.sharedLink() !== null, null, { timeout: 10000 });
  return page.evaluate(() => ({ link: window.ri3plus.sharedLink(), recording: window.ri3plus.recording() }));
}

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);

  // The demo run.
  const demo = await openPage(browser, url, { query: '?trace=1&input=demo.txt' });
  await demo.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  await awaitLine(demo, / exit 0$/, 150);
  await awaitState(demo.page, 'ended', 10);
  const demoShared = await share(demo.page);
  console.log(`demo run: link ${demoShared.link.length} characters, recording ${demoShared.recording.length} bytes`);
  await demo.context.close();

  // A run played by hand.
  const hand = await openPage(browser, url, { query: '?trace=1' });
  await hand.context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const { page } = hand;
  await awaitLine(hand, /begin FaceShapeBoard/, 60);
  const started = Date.now();
  // The boards' clicks (the script's last click ends the result animation: made below).
  const clicks = scriptClicks(readFileSync(join(SOURCE_DIR, 'tests/runs/everything_changed.txt'), 'latin1')).slice(0, -1);
  // The scenes and the boards' own waits take about 70 s of the run: the hand has the rest.
  const budget = Math.max(1500, (minutes * 60 - 70) * 1000 / clicks.length);
  let at = { x: 320, y: 240 };
  for (const [index, target] of clicks.entries()) {
    try {
      await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });
    } catch (error) {
      checks.fatal(`the game did not wait for click ${index + 1} (${target.x}, ${target.y}): ${hand.lines.slice(-4).join(' | ')}`);
    }
    // Wander, rest, then go for the button.
    const detour = { x: Math.random() * 640, y: Math.random() * 480 };
    await wander(page, at, detour, budget * 0.4);
    await page.waitForTimeout(budget * 0.3);
    await wander(page, detour, target, budget * 0.3);
    at = target;
    await page.mouse.down();
    await page.waitForTimeout(70);
    await page.mouse.up();
  }
  await awaitLine(hand, /open ANI3\.SPR/, 30);
  await wander(page, at, { x: 320, y: 240 }, 3000);
  await page.mouse.down();
  await page.waitForTimeout(70);
  await page.mouse.up();
  await awaitLine(hand, / exit 0$/, 90);
  await awaitState(page, 'ended', 10);
  const seconds = (Date.now() - started) / 1000;
  const handShared = await share(page);
  const lines = handShared.recording.split('\n');
  console.log(`hand-played run of ${seconds.toFixed(0)} s from the first board: link ${handShared.link.length} characters, ` +
              `recording ${handShared.recording.length} bytes, ${lines.filter((l) => l && !l.startsWith('#')).length} lines`);
  const faceDat = await page.evaluate(() => window.ri3plus.runFaceDat());
  if (args.save) writeFileSync(args.save, handShared.recording, 'latin1');
  const dir = tempDir(checks);
  cpSync(args.data, join(dir, 'data'), { recursive: true });
  writeFileSync(join(dir, 'rec.txt'), handShared.recording, 'latin1');
  const replayStarted = Date.now();
  const replay = spawnSync(resolve(args.ri3plus), ['--headless', '--data', 'data', '--input', 'rec.txt'], { cwd: dir, timeout: 600000 });
  console.log(`its headless replay: ${((Date.now() - replayStarted) / 1000).toFixed(1)} s`);
  checks.equal(replay.status, 0, 'the hand-played run\'s recording replays headless');
  checks.equal(readFileSync(join(dir, 'data/FACE.DAT'), 'latin1'), faceDat, 'to the same FACE.DAT');
});
