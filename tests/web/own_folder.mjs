// The player's own data folder, as players really choose them: the files one folder down; a folder chosen
// while the page still loads; one chosen after the page's own data set failed; a folder of other files; a big
// file beside the game's and one of the game's own far larger than the game reads; a file the browser cannot
// read; a folder that stops the run, then "Use the built-in data". Every message in the panel, readable.
//   node own_folder.mjs --site DIR --data DIR
import { cpSync, mkdirSync, readdirSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Checks, awaitLine, awaitState, openPage, parseArgs, startBrowser, tempDir } from '../shared/harness.mjs';

const args = parseArgs();
const checks = new Checks('the player\'s own data folder', 200);

// Records what the page reads of the chosen files, and (for one name) makes the read fail as a file changed
// on disk since it was chosen does.
function watchReads(page, unreadable = null) {
  return page.addInitScript((failName) => {
    window.readLog = [];
    const slice = Blob.prototype.slice;
    Blob.prototype.slice = function (start, end) {
      const part = slice.call(this, start, end);
      part.origin = this.name;
      return part;
    };
    const arrayBuffer = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () {
      const name = this.name || this.origin;
      window.readLog.push({ name, bytes: this.size });
      if (failName && name === failName)
        return Promise.reject(new DOMException('The requested file could not be read', 'NotReadableError'));
      return arrayBuffer.call(this);
    };
  }, unreadable);
}

// The WCAG contrast of the panel's text on its background.
async function panelContrast(page) {
  return page.evaluate(() => {
    const rgb = (c) => c.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const lum = (c) => {
      const [r, g, b] = rgb(c).map((v) => {
        const s = v / 255;
        return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const text = getComputedStyle(document.getElementById('message')).color;
    const back = getComputedStyle(document.getElementById('messages')).backgroundColor;
    const [a, b] = [lum(text), lum(back)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  });
}

const message = (page) => page.textContent('#message');
const panelShown = (page) => page.isVisible('#messages');

await checks.run(async () => {
  const root = tempDir(checks);
  // The game's files one folder down, beside a big file the game never opens; LOGO.SPR far longer than the
  // game reads of it.
  const nested = join(root, 'nested');
  cpSync(args.data, join(nested, 'RI3 files'), { recursive: true });
  rmSync(join(nested, 'RI3 files', 'FACE.DAT'), { force: true });
  writeFileSync(join(nested, 'readme.txt'), 'the files are in the folder below\n');
  writeFileSync(join(nested, 'RI3 files', 'movie.avi'), '');
  truncateSync(join(nested, 'RI3 files', 'movie.avi'), 64 << 20);
  truncateSync(join(nested, 'RI3 files', 'LOGO.SPR'), 24 << 20);
  // A folder that stops the run at the start-up checks: one file missing.
  const missing = join(root, 'missing');
  cpSync(args.data, missing, { recursive: true });
  rmSync(join(missing, 'FACE.DAT'), { force: true });
  rmSync(join(missing, 'LVE.SPR'));
  // A folder of other files only.
  const other = join(root, 'other');
  mkdirSync(other);
  writeFileSync(join(other, 'notes.txt'), 'nothing of the game\n');
  const gameFiles = readdirSync(args.data).filter((n) => n !== 'FACE.DAT').length;

  const { browser, url } = await startBrowser(checks, args.site);

  // 1. The page's data set fails; a folder with its files one folder down plays all the same, and the page
  //    read only the game's files, each no further than the game reads.
  {
    const session = await openPage(browser, url, {
      query: '?trace=1',
      before: async (page) => {
        await watchReads(page);
        await page.route('**/data.bin', (route) => route.fulfill({ status: 404, body: 'not found' }));
      },
    });
    const { page } = session;
    await awaitState(page, 'failed', 30);
    checks.ok(/data\.bin: 404/.test(await message(page)) && /own data files/.test(await message(page)),
              'the data set failed: the panel says so and offers the player\'s own files', await message(page));
    const from = session.lines.length;
    await page.setInputFiles('#folder', nested);
    await awaitLine(session, / begin Intro$/, 30, from);
    checks.ok(!(await panelShown(page)), 'the folder one level down plays, and the old message is gone');
    const log = await page.evaluate(() => window.readLog);
    checks.equal(log.length, gameFiles, 'only the game\'s files are read');
    checks.ok(!log.some((r) => r.name === 'movie.avi' || r.name === 'readme.txt'), 'the others are never read',
              JSON.stringify(log.filter((r) => !/\.(SPR|BSP|FNT)$/i.test(r.name))));
    const most = Math.max(...log.map((r) => r.bytes));
    checks.ok(most <= 128 * 1024, 'no file is read further than the game reads', `${most} bytes`);
    checks.ok(session.errors.filter((e) => !/data\.bin|404/.test(e)).length === 0, 'no other console errors',
              session.errors.join(' | '));
    await session.context.close();
  }

  // 2. A folder chosen while the code still loads: its run starts once the code is there. The code is held
  // back until the folder is chosen (at most 30 s), however long the choosing takes on a busy machine.
  {
    let chosen;
    const folderChosen = new Promise((r) => { chosen = r; });
    const session = await openPage(browser, url, {
      query: '?trace=1',
      before: (page) => page.route('**/ri3plus.wasm', async (route) => {
        await Promise.race([folderChosen, new Promise((r) => setTimeout(r, 30000))]);
        await route.continue();
      }),
    });
    const { page } = session;
    await page.setInputFiles('#folder', missing);
    checks.equal(await page.evaluate(() => window.ri3plus.state()), 'loading', 'the folder was chosen while loading');
    chosen();
    await awaitLine(session, / exit 1$/, 40);
    await awaitState(page, 'ended', 10);  // the text screen is on the console by then
    checks.ok(session.lines.some((l) => l.includes('LVE.SPR')), 'the run was on the chosen folder (its missing file named)');
    checks.ok(!session.errors.some((e) => /WebAssembly/.test(e)), 'no WebAssembly error', session.errors.join(' | '));

    // 3. That folder stopped the run: the panel offers the built-in data, which then plays.
    await page.waitForSelector('#builtin', { state: 'visible', timeout: 5000 });
    const contrast = await panelContrast(page);
    checks.ok(contrast >= 4.5, 'the panel\'s text is readable (contrast at least 4.5:1)', contrast.toFixed(2));
    const from = session.lines.length;
    await page.click('#builtin');
    await awaitLine(session, / begin Logo$/, 30, from);
    checks.ok(!(await panelShown(page)), '"Use the built-in data" plays them; the message is gone');

    // 4. A folder of other files: said in the panel, the game plays on.
    await page.setInputFiles('#folder', other);
    await page.waitForSelector('#messages', { state: 'visible', timeout: 5000 });
    checks.ok(/none of the game's data files/.test(await message(page)), 'a folder of other files: the panel says so',
              await message(page));
    checks.equal(await page.evaluate(() => window.ri3plus.state()), 'running', 'and the game plays on');
    await page.click('#dismiss');
    checks.ok(!(await panelShown(page)), 'the message can be closed');
    await session.context.close();
  }

  // 5. A file the browser cannot read: a clear message, the built-in data offered, "Reading N files" shown.
  {
    const session = await openPage(browser, url, {
      query: '?trace=1',
      before: async (page) => {
        await watchReads(page, 'BOARD2.SPR');
        await page.addInitScript(() => {
          window.progressSeen = [];
          new MutationObserver(() => window.progressSeen.push(document.getElementById('progress').textContent))
            .observe(document, { subtree: true, childList: true, characterData: true });
        });
      },
    });
    const { page } = session;
    await awaitState(page, 'running', 30);
    await page.setInputFiles('#folder', missing);
    await page.waitForSelector('#builtin', { state: 'visible', timeout: 10000 });
    checks.ok(/BOARD2\.SPR could not be read: .*NotReadable|could not be read/.test(await message(page)) &&
              /BOARD2\.SPR/.test(await message(page)), 'an unreadable file: the panel names it', await message(page));
    const seen = await page.evaluate(() => window.progressSeen);
    checks.ok(seen.some((t) => new RegExp(`^Reading ${gameFiles - 1} files…`).test(t)), '"Reading N files…" while reading',
              JSON.stringify(seen.slice(0, 5)));
    checks.equal(await page.evaluate(() => window.ri3plus.state()), 'running', 'the game it had plays on');
    await session.context.close();
  }
});
