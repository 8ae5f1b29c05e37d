// The pointer's way from the page to the game's pixels, exact at every scale: on a table of device pixel ratios
// and scalings (whole and not whole, the picture between borders), the real pointer is put on the first and the
// last device pixel of game pixels across the screen, and the game's arrow (drawn where the game reads the
// mouse) must have its tip on that game pixel; the face shape board's widen column takes a press on its first
// and its last pixel and not on the pixel beyond either side. Then every button as the game's mouse services
// see it: the board takes the left button alone (a right or a middle press widens nothing), and the result
// scene ends on the right and on the middle button (the left one and a tap are the whole run's and the touch
// test's).
//   node pointer_mapping.mjs --site DIR
import { Checks, awaitLine, awaitState, canvasPixels, fastIntroAgain, openPage, parseArgs, startBrowser } from
  '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the pointer at every scale', 280);

// The arrow as the hosts draw it: 'X' black, '.' white (screen/arrow_cursor.hpp).
const ARROW = ['X', 'XX', 'X.X', 'X..X', 'X...X', 'X....X', 'X.....X', 'X......X', 'X.......X', 'X........X',
               'X.....XXXXX', 'X..X..X', 'X.X X..X', 'XX  X..X', '     X..X', '      XX'];
// The face shape board's widen column: columns 352..378, rows 192..295 (scenes/face_shape_board.cpp).
const WIDEN = { left: 352, top: 192, right: 378, bottom: 295 };
// Game pixels the pointer is put on, across the screen and at its edges.
const TARGETS = [[0, 0], [1, 1], [100, 37], [319, 239], [320, 240], [500, 301], [627, 463]];

const DEVICES = [
  { deviceScaleFactor: 1, rows: [
    { viewport: { width: 1400, height: 1050 }, scaling: 'crisp' },  // 2, borders round it
    { viewport: { width: 1400, height: 1050 }, scaling: 'fit' },    // 2.1
    { viewport: { width: 900, height: 620 }, scaling: 'crisp' },    // 1, for 1.2 would fill too little
  ] },
  { deviceScaleFactor: 2, rows: [
    { viewport: { width: 1024, height: 768 }, scaling: 'crisp' },   // 3 device pixels a game pixel
    { viewport: { width: 1024, height: 768 }, scaling: 'fit' },
  ] },
  { deviceScaleFactor: 3, touch: true, rows: [
    { viewport: { width: 844, height: 390 }, scaling: 'crisp' },    // 2 device pixels: 2/3 of a CSS pixel
    { viewport: { width: 390, height: 844 }, scaling: 'crisp' },    // 1.83, borders above and below
  ] },
];

function arrowAt(picture, x, y) {
  for (let row = 0; row < ARROW.length; ++row)
    for (let column = 0; column < ARROW[row].length; ++column) {
      const c = ARROW[row][column];
      if (c === ' ' || x + column >= 640 || y + row >= 480) continue;
      const i = ((y + row) * 640 + x + column) * 4;
      const want = c === 'X' ? 0 : 255;
      if (picture.data[i] !== want || picture.data[i + 1] !== want || picture.data[i + 2] !== want) return false;
    }
  return true;
}

// The picture's place in device pixels, and the CSS point at the centre of a device pixel.
async function place(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const ratio = devicePixelRatio;
    return { left: r.left * ratio, top: r.top * ratio, width: r.width * ratio, height: r.height * ratio, ratio };
  });
}
// The first and the last device pixel whose centre lies in game pixel g along one axis.
function devicePixels(g, origin, size, count) {
  const per = size / count;
  const first = Math.ceil(origin + g * per - 0.5), last = Math.ceil(origin + (g + 1) * per - 0.5) - 1;
  return [first, last];
}
const cssPoint = (p, dx, dy) => ({ x: (dx + 0.5) / p.ratio, y: (dy + 0.5) / p.ratio });

// Presses at a game pixel's first or last device pixel; resolves whether the board widened.
async function pressWidens(session, p, gx, gy, which, button = 'left') {
  const page = session.page;
  const [x0, x1] = devicePixels(gx, p.left, p.width, 640), [y0, y1] = devicePixels(gy, p.top, p.height, 480);
  const at = which === 'first' ? cssPoint(p, x0, y0) : cssPoint(p, x1, y1);
  await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 20000, polling: 20 });
  const from = session.lines.length;
  await page.mouse.move(at.x, at.y);
  await page.mouse.down({ button });
  await page.waitForTimeout(60);
  await page.mouse.up({ button });
  return awaitLine(session, / open BOARD1a\.SPR$/, 1.0, from).then(() => true, () => false);
}

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  for (const device of DEVICES) {
    const context = await browser.newContext({ viewport: device.rows[0].viewport, deviceScaleFactor: device.deviceScaleFactor,
                                               hasTouch: !!device.touch });
    const session = await openPage(browser, url, { context, query: '?trace=1', fastIntro: true });
    const { page } = session;
    await awaitLine(session, / begin FaceShapeBoard$/, 60);
    await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });
    for (const row of device.rows) {
      await page.setViewportSize(row.viewport);
      if ((await page.textContent('#scaling')).toLowerCase() !== row.scaling) await page.click('#scaling');
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const p = await place(page);
      const what = `${row.viewport.width}x${row.viewport.height}@${device.deviceScaleFactor} ${row.scaling} ` +
                   `(${(p.width / 640).toFixed(3)} device pixels a game pixel)`;
      // The arrow's tip where the pointer is.
      const missed = [];
      for (const [gx, gy] of TARGETS) {
        const [x0, x1] = devicePixels(gx, p.left, p.width, 640), [y0, y1] = devicePixels(gy, p.top, p.height, 480);
        for (const [dx, dy, end] of [[x0, y0, 'first'], [x1, y1, 'last']]) {
          const at = cssPoint(p, dx, dy);
          await page.mouse.move(at.x, at.y);
          let found = false;
          for (let i = 0; i < 20 && !found; ++i) {
            await page.waitForTimeout(i === 0 ? 30 : 50);
            found = arrowAt(await canvasPixels(page), gx, gy);
          }
          if (!found) missed.push(`${gx},${gy} (${end})`);
        }
      }
      checks.equal(missed.join(' '), '', `${what}: the arrow's tip on the game pixel under the pointer`);
      // The widen column's edges.
      const edges = [
        [WIDEN.left, WIDEN.top, 'first', true], [WIDEN.right, WIDEN.bottom, 'last', true],
        [WIDEN.left - 1, 250, 'last', false], [WIDEN.right + 1, 250, 'first', false],
      ];
      const wrong = [];
      for (const [gx, gy, end, want] of edges)
        if ((await pressWidens(session, p, gx, gy, end)) !== want) wrong.push(`${gx},${gy} ${end}: ${want ? 'missed' : 'taken'}`);
      checks.equal(wrong.join('; '), '', `${what}: the widen column takes its first and last pixels, not those beyond`);
    }
    if (device.deviceScaleFactor === 1) {
      // The left button alone is the board's click.
      const p = await place(page);
      for (const button of ['right', 'middle'])
        checks.ok(!(await pressWidens(session, p, 365, 250, 'first', button)), `a ${button} press on the board widens nothing`);
      // The result scene ends on any button: the right and the middle one, each in a run of its own.
      for (const button of ['right', 'middle']) {
        await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 20000, polling: 20 });
        const click = async (x, y) => {
          const q = await place(page);
          const [dx] = devicePixels(x, q.left, q.width, 640), [dy] = devicePixels(y, q.top, q.height, 480);
          const at = cssPoint(q, dx, dy);
          await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });
          await page.mouse.move(at.x, at.y);
          await page.mouse.down();
          await page.waitForTimeout(60);
          await page.mouse.up();
          await fastIntroAgain(page);  // to the next board (or through the result) on the fast clock
        };
        let from = session.lines.length;
        await click(380, 315);  // OK on the face shape board, then on boards 2 to 6
        for (let board = 2; board <= 6; ++board) {
          await awaitLine(session, new RegExp(` begin SelectionBoard${board}$`), 30, from);
          await click(430, 287);
        }
        await awaitLine(session, / open ANI3\.SPR$/, 60, from);
        await page.waitForTimeout(300);
        from = session.lines.length;
        const centre = cssPoint(await place(page), 640, 480);
        await page.mouse.move(centre.x, centre.y);
        await page.mouse.down({ button });
        await page.waitForTimeout(60);
        await page.mouse.up({ button });
        await awaitLine(session, / end Result$/, 20, from)
          .then(() => checks.ok(true, `the ${button} button ends the result scene`),
                () => checks.ok(false, `the ${button} button ends the result scene`));
        if (button === 'right') {
          await awaitState(page, 'ended', 60);
          from = session.lines.length;
          await fastIntroAgain(page);
          await page.click('#again');
          await awaitLine(session, / begin FaceShapeBoard$/, 60, from);
        }
      }
    }
    checks.ok(session.errors.length === 0, `@${device.deviceScaleFactor}: no console errors`, session.errors.join(' | '));
    await context.close();
  }
});
