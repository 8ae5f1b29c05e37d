// A whole run in the page, played with real mouse clicks on the canvas at twice the size, through the choices
// of an input script, against the headless run of the same script: the same FACE.DAT and grade picture; the
// still credit screen at the end of the result scene pixel for pixel as the headless host's picture of it,
// on the canvas and in the page's own screenshot (F12); then the farewell and exit status 0, and not one
// console error on the way. Paused twice on the way: on the first board a click made while paused is none, and
// in the shaded face scene the picture and program time stand still (the scene lasts its own length in
// program time, the pause's seconds longer on the clock). Then "Play again" while paused starts a new run.
//   node whole_run.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, awaitState, canvasPixels, decodePng, differingPixels, fastIntroAgain, openPage, parseArgs,
  readPng, runHeadless, screenToPage, scriptClicks, startBrowser, clickWhenIdle,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the whole run with real clicks', 240);

await checks.run(async () => {
  const script = readFileSync(args.script, 'latin1');
  const headless = runHeadless(checks, args, args.data, script, ['--scene-shots', '--shots', '.']);
  if (headless.code !== 0) checks.fatal(`the headless run failed (${headless.code}): ${headless.err.slice(-300)}`);
  const wantFaceDat = readFileSync(join(headless.dir, 'data/FACE.DAT'), 'latin1');
  const wantGrade = headless.err.match(/open LV[A-E]\.SPR/)[0];
  // The result scene's picture, whatever its place in the run (NN-Result.png).
  const resultShot = readdirSync(headless.dir).find((name) => /^\d+-Result\.png$/.test(name));
  if (!resultShot) checks.fatal('the headless run wrote no picture of the result scene');
  const wantStill = readPng(join(headless.dir, resultShot));

  const { browser, url } = await startBrowser(checks, args.site);
  const session = await openPage(browser, url, { query: '?trace=1', fastLater: true });
  const { page } = session;
  checks.cleanups.push(() => {
    if (checks.failures) console.log(`the page's last console lines:\n  ${session.lines.slice(-12).join('\n  ')}`);
  });
  await awaitLine(session, /begin FaceShapeBoard/, 60);
  const { rect } = await screenToPage(page, 0, 0);
  checks.ok(rect.width === 1280 && rect.height === 960, 'the picture is shown at twice its size',
            `${rect.width}x${rect.height}`);

  // Paused on the first board: the bar offers to go on or to play again, and the board's OK clicked meanwhile
  // is no click of the game's.
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });
  await page.click('#pause');
  checks.equal(await page.evaluate(() => window.ri3plus.state()), 'paused', 'Pause: the run is paused');
  checks.equal(await page.textContent('#pause'), 'Go on', 'the Pause button says "Go on"');
  checks.ok(await page.isVisible('#again'), 'and "Play again" is offered');
  checks.equal(await page.evaluate(() => window.ri3plus.idle()), false, 'a paused game is not idle');
  let from = session.lines.length;
  const ok = await screenToPage(page, 380, 315);
  await page.mouse.click(ok.x, ok.y, { delay: 60 });
  await page.waitForTimeout(500);
  await page.click('#pause');
  checks.equal(await page.evaluate(() => window.ri3plus.state()), 'running', 'Go on: the run goes on');
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 10000, polling: 20 });
  await page.waitForTimeout(300);
  checks.ok(!session.lines.slice(from).some((l) => / begin /.test(l)), 'a click while paused is none',
            session.lines.slice(from).join(' | '));

  // Each click once the game waits for the player; after an OK the next board must have begun.
  const programTime = (line) => Number(/^t=([0-9.]+) /.exec(line)[1]);
  let board = 1;
  for (const { x, y } of scriptClicks(script)) {
    await clickWhenIdle(page, x, y);
    const ok = board === 1 ? x === 380 && y === 315 : x === 430 && y === 287;
    if (!ok) continue;
    ++board;
    if (board <= 6) {
      await awaitLine(session, new RegExp(`begin SelectionBoard${board}$`), 20);
      continue;
    }
    // Paused in the shaded face scene, which lasts 4.16 s of program time.
    const shaded = await awaitLine(session, /begin ShadedFace$/, 20);
    const shadedSeen = Date.now();
    await page.waitForTimeout(1000);
    await page.click('#pause');
    from = session.lines.length;
    // A frame the game asked for just before the pause may still be drawn: the picture that stands is the one
    // after it.
    await page.waitForFunction(() => window.ri3plus.state() === 'paused');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await page.waitForTimeout(100);
    const still = await canvasPixels(page);
    await page.waitForTimeout(2500);
    checks.equal(differingPixels(await canvasPixels(page), still), 0, 'paused, the picture stands still');
    checks.equal(session.lines.slice(from).join(' | '), '', 'and the game does nothing');
    await page.click('#pause');
    const result = await awaitLine(session, /begin Result$/, 20);
    const length = programTime(result) - programTime(shaded), clock = (Date.now() - shadedSeen) / 1000;
    checks.ok(length < 4.16 + 0.8 && clock > 4.16 + 2.5, 'program time stood still while paused: the scene ' +
              `lasted ${length.toFixed(3)} s of program time, ${clock.toFixed(1)} s on the clock`);
    break;
  }

  await awaitLine(session, /open ANI3\.SPR/, 30);
  const grade = session.lines.find((l) => /open LV[A-E]\.SPR/.test(l));
  checks.equal(grade && grade.match(/open LV[A-E]\.SPR/)[0], wantGrade, 'the grade picture as in the headless run');
  checks.equal(await page.getAttribute('#screen', 'aria-label'), `The game's screen: the result, grade ${wantGrade[7]}`,
               'the canvas\'s label names the result and its grade');
  checks.equal(await page.evaluate(() => window.ri3plus.faceDat()), wantFaceDat,
               'FACE.DAT as in the headless run');

  // The animation plays until a click.
  await page.waitForTimeout(300);
  const centre = await screenToPage(page, 320, 240);
  await page.mouse.click(centre.x, centre.y, { delay: 60 });

  // The credit screen stands still for five seconds at the end: catch it on the canvas, from the emblem's coming
  // on. The credits typed before it are no picture to look at: typed on the fast clock.
  await fastIntroAgain(page, /open QOLM\.SPR$/);
  await awaitLine(session, /open QOLM\.SPR$/, 60);
  let closest = Infinity;
  const end = Date.now() + 60000;
  while (Date.now() < end && closest > 0) {
    closest = Math.min(closest, differingPixels(await canvasPixels(page), wantStill));
    if (closest > 0) await page.waitForTimeout(100);
  }
  checks.ok(closest === 0, 'the still credit screen on the canvas equals the headless picture pixel for pixel',
            `${closest} pixels differ at best`);
  if (closest === 0) {
    const [download] = await Promise.all([page.waitForEvent('download', { timeout: 5000 }), page.keyboard.press('F12')]);
    checks.ok(/^ri3plus-\d{8}-\d{6}\.png$/.test(download.suggestedFilename()), 'F12 downloads ri3plus-YYYYMMDD-HHMMSS.png',
              download.suggestedFilename());
    const shot = decodePng(readFileSync(await download.path()));
    checks.equal(differingPixels(shot, wantStill), 0, 'the F12 screenshot equals the headless picture pixel for pixel');
  }

  await awaitState(page, 'ended', 60);
  checks.equal(await page.evaluate(() => window.ri3plus.exitCode()), 0, 'the run ends with exit status 0');
  checks.ok(session.lines.some((l) => l.includes("Thank you for using 'RI3+'.")), 'the farewell text screen');
  checks.ok(await page.isVisible('#again'), 'a "play again" button at the end');
  checks.ok(!(await page.isVisible('#pause')), 'and no pause');

  // "Play again" while paused: the paused run ends and a new one plays.
  await page.click('#again');
  await awaitLine(session, / begin Logo$/, 30, session.lines.length);
  await page.click('#pause');
  from = session.lines.length;
  await page.click('#again');
  await awaitLine(session, / begin Logo$/, 30, from);
  checks.ok(session.lines.slice(from).some((l) => / exit \d+$/.test(l)), '"Play again" while paused ends the paused run');
  checks.equal(await page.evaluate(() => window.ri3plus.state()), 'running', 'and a new one plays');
  checks.equal(await page.textContent('#pause'), 'Pause', 'not paused');
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));
});
