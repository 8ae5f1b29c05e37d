// An input script that ends before the game, in the page: its two clicks widen the face shape board's first
// row, and then the mouse is the player's. The page says so in a message (not an error), the keys go on from
// where the script left the pointer, and the player's real clicks play the rest of the script given, to the
// FACE.DAT and the grade of the headless run of the whole of it. The run's recording holds the script's part
// and the player's: replayed headless, it gives the same FACE.DAT. A shared run that ends before the game is
// handed over the same way: the page says so, the player's clicks are taken, and it is still a shared run.
//   node script_end.mjs --site DIR --ri3plus BIN --data DIR --script FILE
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  Checks, awaitLine, awaitState, clickWhenIdle, fastIntroAgain, openPage, parseArgs, runHeadless, scriptClicks,
  serveLinkModules, screenToPage, startBrowser,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('an input script that ends before the game', 240);

// The message on the page, once there is one.
async function message(page) {
  await page.waitForSelector('#messages', { state: 'visible', timeout: 60000 });
  return {
    text: await page.textContent('#message'),
    error: await page.evaluate(() => document.getElementById('messages').classList.contains('error')),
  };
}

await checks.run(async () => {
  const script = readFileSync(args.script, 'latin1');
  const headless = runHeadless(checks, args, args.data, script);
  if (headless.code !== 0) checks.fatal(`the headless run failed (${headless.code}): ${headless.err.slice(-300)}`);
  const wantFaceDat = readFileSync(join(headless.dir, 'data/FACE.DAT'), 'latin1');
  const wantGrade = headless.err.match(/open LV[A-E]\.SPR/)[0];
  const clicks = scriptClicks(script);
  // A wait between the two: a click due at once after another is taken by the first one's own reads of the
  // pointer when the page is held up past its 50 ms (on a busy machine).
  const start = clicks.slice(0, 2).map(({ x, y }) => `click ${x} ${y}\n`).join('wait 300\n');

  const { browser, url } = await startBrowser(checks, args.site);
  // The intro on the real clock: a held click of the player's must last as long for the game as it does.
  const session = await openPage(browser, url, {
    query: '?trace=1&input=start.txt',
    fastLater: true,
    before: async (page) => {
      await serveLinkModules(page);
      await page.route('**/start.txt', (route) => route.fulfill({ body: start, contentType: 'text/plain' }));
    },
  });
  const { page } = session;
  checks.cleanups.push(() => {
    if (checks.failures) console.log(`the page's last console lines:\n  ${session.lines.slice(-12).join('\n  ')}`);
  });
  const said = await message(page);
  checks.ok(said.text === 'The input script has ended: the mouse is yours.' && !said.error,
            'the page says the mouse is the player\'s, not as an error', JSON.stringify(said));
  checks.equal(await page.evaluate(() => window.ri3plus.state()), 'running', 'the run goes on');
  const index = (pattern) => session.lines.findIndex((l) => pattern.test(l));
  checks.ok(index(/begin FaceShapeBoard$/) >= 0 && index(/begin FaceShapeBoard$/) < index(/input the player's$/),
            'the script ends on the face shape board');
  const last = clicks[1];
  checks.equal(JSON.stringify(await page.evaluate(() => window.ri3plus.pointer())), JSON.stringify([last.x, last.y]),
               'the keys and pads go on from where the script left the pointer');

  // The player's clicks: the rest of the script.
  let board = 1;
  for (const { x, y } of clicks.slice(2, -1)) {
    await clickWhenIdle(page, x, y);
    const ok = board === 1 ? x === 380 && y === 315 : x === 430 && y === 287;
    if (!ok) continue;
    ++board;
    await awaitLine(session, board <= 6 ? new RegExp(`begin SelectionBoard${board}$`) : /begin ShadedFace$/, 20);
  }
  await awaitLine(session, /open ANI3\.SPR/, 30);
  const grade = session.lines.find((l) => /open LV[A-E]\.SPR/.test(l));
  checks.equal(grade && grade.match(/open LV[A-E]\.SPR/)[0], wantGrade, 'the grade picture as in the headless run');
  checks.equal(await page.evaluate(() => window.ri3plus.faceDat()), wantFaceDat,
               'the script\'s clicks and the player\'s make the headless run\'s FACE.DAT');
  // The animation plays until a click: the game is never idle there.
  const { x, y } = clicks[clicks.length - 1];
  await page.waitForTimeout(300);
  const at = await screenToPage(page, x, y);
  await page.mouse.click(at.x, at.y, { delay: 60 });
  await fastIntroAgain(page);  // the credits and the farewell: nothing here is about their time
  await awaitState(page, 'ended', 60);
  checks.equal(await page.evaluate(() => window.ri3plus.exitCode()), 0, 'the run ends with exit status 0');

  const recording = await page.evaluate(() => window.ri3plus.recording());
  const replay = runHeadless(checks, args, args.data, recording);
  checks.equal(replay.code, 0, 'the page\'s recording replays headless to the end', replay.err.slice(-300));
  checks.equal(replay.code === 0 ? readFileSync(join(replay.dir, 'data/FACE.DAT'), 'latin1') : null, wantFaceDat,
               'and writes the run\'s FACE.DAT');

  // A shared run of the same two clicks, opened in this tab.
  const from = session.lines.length;
  await page.evaluate(async (text) => {
    const { encodeRun } = await import('./link.js');
    location.hash = await encodeRun(text);
  }, start);
  await awaitLine(session, /input the player's$/, 60, from);
  const sharedSaid = await message(page);
  checks.ok(/^The shared run has ended before the game: the mouse is yours/.test(sharedSaid.text) && !sharedSaid.error,
            'a shared run that ends before the game: the page says the mouse is the player\'s', JSON.stringify(sharedSaid));
  checks.ok(await page.evaluate(() => window.ri3plus.watching()) && await page.isVisible('#yourself'),
            'it is still a shared run, with "Play it yourself"');
  await clickWhenIdle(page, 380, 315);
  const taken = await awaitLine(session, /begin SelectionBoard2$/, 20, from).then(() => true, () => false);
  checks.ok(taken, 'the player\'s click is taken in the shared run');
  checks.ok(session.errors.length === 0, 'no console errors', session.errors.join(' | '));
});
