// The picture on every kind of screen, checked by its pixels: on a table of viewports and device pixel ratios
// (phones both ways, a laptop, a window smaller than the picture, a desktop) the page's own screenshot, in
// device pixels, is compared with the game's 640x480 picture. Crisp: each game pixel exactly a square of
// device pixels. Sharp (filling the room): sampled at each game pixel's centre, the picture's own colours, so
// no row or column is dropped. Below one device pixel a game pixel: smoothed (closer to the average of the
// pixels it covers than to any single one of them). Fullscreen always shows it larger; the Fit choice fills
// and is remembered; on a touch screen every control is at least 44x44 CSS pixels. At the smallest window
// the picture has a device pixel a game pixel in (640x515 CSS pixels, the bar below), every control of the
// bar shown at once fits one row, in English and in Korean, and the picture is crisp at 1.
//   node screens.mjs --site DIR
import {
  Checks, awaitState, canvasPixels, decodePng, differingPixels, openPage, parseArgs, screenToPage, startBrowser,
} from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the picture on every screen', 240);

// Each context is one device; its rows are viewports of it, each on the same running game.
const DEVICES = [
  { name: 'desktop', deviceScaleFactor: 1, rows: [
    { viewport: { width: 1400, height: 1050 }, want: { crisp: 2 } },
    { viewport: { width: 1280, height: 720 }, want: { fill: true, larger: 1 } },        // a laptop: more than 1x
    { viewport: { width: 600, height: 500 }, want: { fill: true, below: true } },       // smaller than the picture
    { viewport: { width: 1024, height: 768 }, want: { fill: true }, fullscreen: true },  // larger in fullscreen
    { viewport: { width: 1400, height: 1050 }, want: { fill: true }, fit: true },        // Fit fills
  ] },
  { name: 'tablet', deviceScaleFactor: 2, rows: [
    { viewport: { width: 1024, height: 768 }, want: { crisp: 3 } },
  ] },
  { name: 'phone', deviceScaleFactor: 3, touch: true, rows: [
    { viewport: { width: 390, height: 844 }, want: { fill: true, width: 390 } },  // the whole width
    { viewport: { width: 844, height: 390 }, want: { crisp: 2 } },
    { viewport: { width: 844, height: 390 }, want: { fill: true, height: 390 }, fullscreen: true },
  ] },
];

// Where the picture is, in CSS and device pixels, and the room it has.
async function geometry(page) {
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const room = (document.fullscreenElement ? document.fullscreenElement.querySelector('#stage')
                                             : document.getElementById('stage')).getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, roomWidth: room.width,
             roomHeight: room.height, ratio: devicePixelRatio, smooth: getComputedStyle(document.getElementById('screen')).imageRendering };
  });
}

// Lets the page lay itself out again and draw.
const settle = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

function at(png, x, y) {
  const i = (y * png.width + x) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}
const distance = (a, b) => Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2]));

// The share of game pixels whose centre in the shot is not their colour (more than `tolerance` off).
function centresOff(shot, picture, g, tolerance) {
  let off = 0;
  const scaleX = g.width * g.ratio / 640, scaleY = g.height * g.ratio / 480;
  for (let y = 0; y < 480; ++y)
    for (let x = 0; x < 640; ++x) {
      const sx = Math.floor(g.left * g.ratio + (x + 0.5) * scaleX), sy = Math.floor(g.top * g.ratio + (y + 0.5) * scaleY);
      if (distance(at(shot, sx, sy), at(picture, x, y)) > tolerance) ++off;
    }
  return off / (640 * 480);
}

// Device pixels of the shot inside the picture that are not the game pixel they show, at a whole scale.
function crispOff(shot, picture, g, scale) {
  let off = 0;
  const left = Math.round(g.left * g.ratio), top = Math.round(g.top * g.ratio);
  for (let y = 0; y < 480 * scale; ++y)
    for (let x = 0; x < 640 * scale; ++x)
      if (distance(at(shot, left + x, top + y), at(picture, Math.floor(x / scale), Math.floor(y / scale))) > 0) ++off;
  return off;
}

// Below 1x: the mean distance of the shot from the average of the game pixels each device pixel covers, and
// from the single game pixel at its centre (what dropping rows and columns shows).
function smoothness(shot, picture, g) {
  const w = Math.round(g.width * g.ratio), h = Math.round(g.height * g.ratio);
  const left = Math.round(g.left * g.ratio), top = Math.round(g.top * g.ratio);
  let fromAverage = 0, fromNearest = 0;
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const x0 = Math.floor(x * 640 / w), x1 = Math.max(Math.ceil((x + 1) * 640 / w), x0 + 1);
      const y0 = Math.floor(y * 480 / h), y1 = Math.max(Math.ceil((y + 1) * 480 / h), y0 + 1);
      const sum = [0, 0, 0];
      for (let py = y0; py < y1; ++py)
        for (let px = x0; px < x1; ++px) {
          const c = at(picture, px, py);
          for (let k = 0; k < 3; ++k) sum[k] += c[k];
        }
      const n = (x1 - x0) * (y1 - y0);
      const shown = at(shot, left + x, top + y);
      fromAverage += distance(shown, sum.map((v) => v / n));
      fromNearest += distance(shown, at(picture, Math.floor((x + 0.5) * 640 / w), Math.floor((y + 0.5) * 480 / h)));
    }
  return { fromAverage: fromAverage / (w * h), fromNearest: fromNearest / (w * h) };
}

const idle = (page) => page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 30000, polling: 20 });

// Most frames change a few rows and the page draws only those. The arrow wanders over the picture (each
// move a band of rows) and comes back to the middle: the page's picture must be what it was, and the canvas
// what a whole draw of it shows. Returns the pixels of the canvas that differ from a whole draw.
async function wander(page) {
  for (const [x, y] of [[100, 50], [600, 470], [320, 250], [323, 236], [320, 240]]) {
    const at = await screenToPage(page, x, y);
    await page.mouse.move(at.x, at.y, { steps: 4 });
    await idle(page);
  }
  await settle(page);
  const { rect } = await screenToPage(page, 0, 0);
  const clip = { x: rect.left, y: rect.top, width: rect.width, height: rect.height };
  const banded = decodePng(await page.screenshot({ clip }));
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));  // lays out and draws it whole
  await settle(page);
  return differingPixels(banded, decodePng(await page.screenshot({ clip })));
}

await checks.run(async () => {
  const { browser, url } = await startBrowser(checks, args.site);
  for (const device of DEVICES) {
    const context = await browser.newContext({ viewport: device.rows[0].viewport, hasTouch: !!device.touch,
                                               isMobile: !!device.touch, deviceScaleFactor: device.deviceScaleFactor });
    const session = await openPage(browser, url, { context, fastIntro: true });
    const { page } = session;
    await awaitState(page, 'running', 30);
    await page.waitForFunction(() => window.ri3plus.idle(), null, { timeout: 60000, polling: 50 });
    const picture = await canvasPixels(page);
    let windowed = null;
    for (const row of device.rows) {
      const what = `${device.name} ${row.viewport.width}x${row.viewport.height}@${device.deviceScaleFactor}` +
                   `${row.fullscreen ? ' fullscreen' : ''}${row.fit ? ' Fit' : ''}`;
      await page.setViewportSize(row.viewport);
      if (row.fit) await page.click('#scaling');
      if (row.fullscreen) {
        windowed = await geometry(page);
        await page.click(device.touch ? '#fullscreen' : '#fullscreen');
        await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
      }
      await settle(page);
      const g = await geometry(page);
      const shot = decodePng(await page.screenshot());
      const device_ = (v) => v * g.ratio;
      checks.ok(Math.abs(g.width * 3 - g.height * 4) * g.ratio <= 4, `${what}: the picture keeps its shape`, JSON.stringify(g));
      const centred = Math.abs(g.left * 2 + g.width - g.roomWidth) * g.ratio <= 2 &&
                      Math.abs(g.top * 2 + g.height - g.roomHeight + (row.fullscreen ? 0 : 0)) * g.ratio <= 2;
      checks.ok(centred, `${what}: centred in its room`, JSON.stringify(g));
      if (row.want.crisp) {
        const k = row.want.crisp;
        checks.ok(Math.abs(device_(g.width) - 640 * k) < 0.01 && Math.abs(device_(g.height) - 480 * k) < 0.01,
                  `${what}: crisp at ${k} device pixels a game pixel`, JSON.stringify(g));
        checks.equal(crispOff(shot, picture, g, k), 0, `${what}: every game pixel exactly a ${k}x${k} square`);
      } else {
        const fillsWidth = Math.abs(device_(g.width) - Math.floor(device_(g.roomWidth))) <= 1;
        const fillsHeight = Math.abs(device_(g.height) - Math.floor(device_(g.roomHeight))) <= 1;
        checks.ok(fillsWidth || fillsHeight, `${what}: fills its room`, JSON.stringify(g));
        if (row.want.width) checks.ok(Math.abs(g.width - row.want.width) < 0.5, `${what}: the whole width`, g.width);
        if (row.want.height) checks.ok(Math.abs(g.height - row.want.height) < 0.5, `${what}: the whole height`, g.height);
        if (row.want.larger) checks.ok(device_(g.width) / 640 > row.want.larger + 0.2, `${what}: larger than ${row.want.larger}x`, g.width);
        if (row.want.below) {
          const s = smoothness(shot, picture, g);
          checks.ok(s.fromAverage < s.fromNearest * 0.9, `${what}: smoothed below 1x, no pixel dropped`, JSON.stringify(s));
        } else {
          const off = centresOff(shot, picture, g, 40);
          checks.ok(off < 0.01, `${what}: sharp, every game pixel's centre its own colour`, `${(off * 100).toFixed(2)} % off`);
        }
      }
      const banded = await wander(page);
      checks.equal(differingPixels(await canvasPixels(page), picture), 0,
                   `${what}: the arrow wandered and came back, and the picture is as it was`);
      checks.equal(banded, 0, `${what}: the rows drawn frame by frame show what a whole draw shows`);
      if (row.fullscreen) {
        checks.ok(g.width > windowed.width + 1, `${what}: larger than in the window`, `${windowed.width} -> ${g.width}`);
        await page.keyboard.press('F11');
        await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });
      }
      if (device.touch) {
        const small = await page.evaluate(() => [...document.querySelectorAll('button')].filter((b) => b.offsetParent)
          .map((b) => [b.id, b.getBoundingClientRect()]).filter(([, r]) => r.width < 44 || r.height < 44)
          .map(([id, r]) => `${id} ${r.width}x${r.height}`));
        checks.equal(small.join(', '), '', `${what}: every control at least 44x44 CSS pixels`);
      }
    }
    if (device.rows.some((r) => r.fit)) {
      await page.reload();
      await awaitState(page, 'running', 30);
      checks.equal(await page.textContent('#scaling'), 'Fit', 'the Fit choice is remembered across a reload');
    }
    checks.ok(session.errors.length === 0, `${device.name}: no console errors`, session.errors.join(' | '));
    await context.close();
  }

  // The smallest window, with every control of the bar shown at once (more than the page ever shows), in each
  // of the page's languages.
  for (const locale of ['en-US', 'ko-KR']) {
    const smallest = await openPage(browser, url, { viewport: { width: 640, height: 515 }, locale });
    await awaitState(smallest.page, 'running', 30);
    const bar = await smallest.page.evaluate(() => {
      const buttons = [...document.querySelectorAll('#bar button')];
      for (const b of buttons) b.hidden = false;
      const rows = new Set(buttons.map((b) => Math.round(b.getBoundingClientRect().top)));
      const last = buttons[buttons.length - 1].getBoundingClientRect();
      return { count: buttons.length, rows: rows.size, right: last.right, lang: document.documentElement.lang };
    });
    checks.ok(bar.count >= 10 && bar.rows === 1 && bar.right <= 640 && locale.startsWith(bar.lang),
              `640x515, ${locale}: all ${bar.count} controls of the bar on one row`, JSON.stringify(bar));
    await settle(smallest.page);
    const g = await geometry(smallest.page);
    checks.ok(g.width === 640 && g.height === 480, `640x515, ${locale}: and the picture crisp at 1 above it`,
              JSON.stringify(g));
    checks.ok(smallest.errors.length === 0, `640x515, ${locale}: no console errors`, smallest.errors.join(' | '));
    await smallest.context.close();
  }
});
