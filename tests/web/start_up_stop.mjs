// The player's own data folder with a file missing: the page stops the running game, starts one on that
// folder (its names in other letter cases), and the start-up checks stop it with their message on the canvas,
// the headless host's picture of the same stop pixel for pixel; the run ends with exit status 1. Then "play
// again" on the same folder stops the same way. A folder with a picture cut short ends its run with the
// headless run's error report, on the canvas's text screen and beside it as well as on the console. No other
// console errors.
//   node start_up_stop.mjs --site DIR --ri3plus BIN --data DIR
import { cpSync, readdirSync, renameSync, rmSync, truncateSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, awaitState, canvasPixels, differingPixels, openPage, parseArgs, readPng, runHeadless, startBrowser, tempDir,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the start-up stop on the canvas', 120);
const MISSING = 'BOARD3b.SPR';

// The data set with one file gone, some names in lower case and FACE.DAT left out.
function prepare(folder) {
  for (const name of readdirSync(folder)) if (name.toUpperCase() === MISSING.toUpperCase()) rmSync(join(folder, name));
  rmSync(join(folder, 'FACE.DAT'), { force: true });
  for (const name of readdirSync(folder))
    if (/^(LOGO|BOARD1|DATA2)/.test(name)) renameSync(join(folder, name), join(folder, name.toLowerCase()));
}

await checks.run(async () => {
  const headless = runHeadless(checks, args, args.data, 'shot stop.png\n', ['--shots', '.'], prepare);
  checks.equal(headless.code, 1, 'headless, the checks stop the run (exit status 1)');
  checks.ok(headless.out.includes(MISSING), 'headless, the stop names the missing file', headless.out);
  const want = readPng(join(headless.dir, 'stop.png'));

  const folder = join(tempDir(checks), 'my data');
  cpSync(args.data, folder, { recursive: true });
  prepare(folder);

  const { browser, url } = await startBrowser(checks, args.site);
  const session = await openPage(browser, url, { query: '?trace=1' });
  const { page } = session;
  await awaitState(page, 'running', 30);
  await page.waitForTimeout(500);
  // Each run's end is a new "exit" trace line: a run may be over before its state was ever seen "running".
  let from = session.lines.length;
  await page.setInputFiles('#folder', folder);
  await awaitLine(session, / exit 1$/, 30, from);
  await awaitState(page, 'ended', 10);
  checks.equal(await page.evaluate(() => window.ri3plus.exitCode()), 1, 'the run on that folder ends with exit status 1');
  checks.ok(session.lines.some((l) => l.includes(MISSING)), 'the text screen names the missing file');
  const stopLine = headless.err.split('\n').find((l) => l.startsWith('ri3plus: '));
  if (stopLine) checks.ok(session.lines.includes(stopLine), 'the console has the stop\'s line as headless', stopLine);
  checks.equal(differingPixels(await canvasPixels(page), want), 0, 'the canvas shows the headless picture of the stop');

  from = session.lines.length;
  await page.click('#again');
  await awaitLine(session, / exit 1$/, 30, from);
  await awaitState(page, 'ended', 10);
  checks.equal(differingPixels(await canvasPixels(page), want), 0, '"play again" stops the same way on the same folder');
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));

  const cut = (folder) => truncateSync(join(folder, 'LOGO.SPR'), 10);
  const broken = runHeadless(checks, args, args.data, null, [], cut);
  const report = broken.err.split('\n').find((l) => l.startsWith('ri3plus: '));
  checks.ok(broken.code === 2 && report !== undefined, 'headless, a picture cut short is an error report', broken.err);
  const brokenFolder = join(tempDir(checks), 'cut');
  cpSync(args.data, brokenFolder, { recursive: true });
  cut(brokenFolder);
  from = session.lines.length;
  await page.setInputFiles('#folder', brokenFolder);
  await awaitLine(session, / exit 2$/, 30, from);
  await awaitState(page, 'ended', 10);
  checks.equal(await page.evaluate(() => window.ri3plus.exitCode()), 2, 'that folder\'s run ends with exit status 2');
  checks.equal(session.errors.join('\n'), report, 'the console has the headless run\'s error report, and nothing else');
  // On the canvas too, as a start-up stop is: the text screen (printed to the console as it ends) has the
  // title and then the report's words.
  const screen = session.lines.slice(from);
  const title = screen.findIndex((l) => l.includes('"MIRAVELLO 3 plus"'));
  const words = title < 0 ? '' : screen.slice(title + 1, title + 25).join(' ').replace(/\s+/g, ' ').trim();
  checks.ok(report !== undefined && words.startsWith(report), 'the canvas shows the report on the text screen', words);
  const shown = await page.textContent('#message');
  checks.ok(report !== undefined && shown.includes(report.slice(9)) && (await page.isVisible('#messages')),
            'the page shows the report too', shown);
});
