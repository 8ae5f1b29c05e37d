// The browser engines the page is tried in, behind one interface: a browser opens tabs, each in a profile of
// its own, at a page address and a viewport; a tab evaluates a function in the page (its argument and result
// JSON), clicks at page coordinates (pressed, held, released: a player's click; or pressed and released
// apart), presses keys and reloads.
//   chromium  Debian's chromium, driven by playwright-core
//   firefox   Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi
//   webkit    Debian's WebKitGTK (MiniBrowser), driven by WebKitWebDriver over W3C WebDriver, on a private Xvfb
// None downloads a browser. What a tab cannot do in every engine (console events, downloads, going offline)
// the tests' copy of the site does itself (engines/site.mjs).
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { KEYS, MINIBROWSER, WEBKIT_DRIVER, WebKitDriver, privateDisplay } from './webdriver.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const CHROMIUM = process.env.RI3_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.RI3_FIREFOX || '/usr/bin/firefox-esr';
// Chromium's switches for a test browser. Each new profile (a test's browser context) otherwise starts a
// renderer of its own for the address bar's pop-up, which a headless browser never shows: as much processor
// time as the page's own load. Chromium merges these features into those playwright-core disables.
export const CHROMIUM_ARGS = ['--no-sandbox', '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup'];

// Firefox as a player has it, less what would stop a test: downloads go to a folder without asking, and the
// tests may read back what the page copied.
function firefoxPreferences(downloads) {
  return {
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'dom.events.testing.asyncClipboard': true,
  };
}

// A page of playwright-core's or puppeteer-core's: their mouse, keyboard and evaluate are alike.
class DriverPageTab {
  constructor(context, page) {
    this.context = context;
    this.page = page;
  }
  goto(url) { return this.page.goto(url); }
  reload() { return this.page.reload(); }
  evaluate(fn, arg) { return this.page.evaluate(fn, arg); }
  async click(x, y, holdMs = 60) {
    await this.mouseDown(x, y);
    await sleep(holdMs);
    await this.mouseUp();
  }
  async mouseDown(x, y) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
  }
  mouseUp() { return this.page.mouse.up(); }
  press(key) { return this.page.keyboard.press(key); }
  setViewport(viewport) { return this.page.setViewportSize(viewport); }
  focusPage() { return this.page.bringToFront(); }
  close() { return this.context.close(); }
}

class PuppeteerTab extends DriverPageTab {
  setViewport(viewport) { return this.page.setViewport(viewport); }
  // The page's window given the focus again, as a player's return to it from another window (a tab opened
  // and closed: Firefox gives a headless page no other way back from its downloads panel).
  async focusPage() {
    const other = await this.context.newPage();
    await other.close();
    await this.page.bringToFront();
  }
}

class WebDriverTab {
  constructor(session) {
    this.session = session;
  }
  goto(url) { return this.session.navigate(url); }
  reload() { return this.session.command('POST', '/refresh', {}); }
  evaluate(fn, arg) {
    return this.session.execute(`return (${fn.toString()})(arguments[0]);`, [arg === undefined ? null : arg]);
  }
  // The mouse's actions; the driver keeps the button's state from one to the next.
  mouse(actions) {
    return this.session.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }]);
  }
  click(x, y, holdMs = 60) {
    return this.mouse([{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
                       { type: 'pointerDown', button: 0 }, { type: 'pause', duration: holdMs },
                       { type: 'pointerUp', button: 0 }]);
  }
  mouseDown(x, y) {
    return this.mouse([{ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
                       { type: 'pointerDown', button: 0 }]);
  }
  mouseUp() { return this.mouse([{ type: 'pointerUp', button: 0 }]); }
  // A press at page point `at` on the element `selector`, aimed from the element's middle as the driver finds
  // it when it acts: MiniBrowser's downloads bar comes a while after a download and lays the page out again
  // (the picture moved and a little smaller), and a press aimed at the page before that landed elsewhere.
  async mouseDownOn(selector, at) {
    const middle = await this.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    }, selector);
    const origin = await this.session.element(selector);
    return this.mouse([{ type: 'pointerMove', duration: 0, origin, x: Math.round(at.x - middle.x), y: Math.round(at.y - middle.y) },
                       { type: 'pointerDown', button: 0 }]);
  }
  press(key) {
    const value = KEYS[key] || key;
    return this.session.actions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }]);
  }
  // The window's size, less its frame and tool bar, is the viewport: set it, see, set it again. (MiniBrowser's
  // window is no narrower than its tool bar, 447 px.)
  async setViewport({ width, height }) {
    await this.session.setWindowRect({ width, height });
    const inner = await this.evaluate(() => [innerWidth, innerHeight]);
    await this.session.setWindowRect({ width: 2 * width - inner[0], height: 2 * height - inner[1] });
  }
  async focusPage() {}  // one window, never left
  close() { return this.session.delete(); }
}

// The engines: launch({ compositing }) gives { name, open(url, { viewport }), close(), pids() } (WebKit alone
// heeds `compositing`: see there).
export const ENGINES = {
  chromium: {
    label: 'Chromium',
    executable: CHROMIUM,
    async launch() {
      const { chromium } = await import('playwright-core');
      const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
      return {
        name: 'chromium',
        async open(url, { viewport = { width: 1400, height: 1050 } } = {}) {
          const context = await browser.newContext({ viewport, acceptDownloads: true });
          await context.grantPermissions(['clipboard-read', 'clipboard-write']);
          const page = await context.newPage();
          const tab = new DriverPageTab(context, page);
          await page.goto(url);
          return tab;
        },
        close: () => browser.close(),
      };
    },
  },
  firefox: {
    label: 'Firefox',
    executable: FIREFOX,
    async launch() {
      const { default: puppeteer } = await import('puppeteer-core');
      const downloads = mkdtempSync(join(tmpdir(), 'ri3firefox-'));
      const browser = await puppeteer.launch({
        browser: 'firefox', executablePath: FIREFOX, headless: true, protocol: 'webDriverBiDi',
        extraPrefsFirefox: firefoxPreferences(downloads),
      });
      return {
        name: 'firefox',
        downloads,
        async open(url, { viewport = { width: 1400, height: 1050 } } = {}) {
          const context = await browser.createBrowserContext();
          // A window of its own: a tab behind another would be hidden, its timers slowed, while both play.
          const page = await context.newPage({ type: 'window' });
          await page.setViewport(viewport);
          const tab = new PuppeteerTab(context, page);
          await page.goto(url);
          return tab;
        },
        async close() {
          await browser.close();
          rmSync(downloads, { recursive: true, force: true });
        },
      };
    },
  },
  webkit: {
    label: 'WebKit',
    executable: MINIBROWSER,
    // `compositing`: the engine as it comes (the benchmark's figures are the player's); the tests go without.
    async launch({ compositing = false } = {}) {
      if (!existsSync(WEBKIT_DRIVER)) throw new Error(`no ${WEBKIT_DRIVER}: make deps installs webkit2gtk-driver`);
      const screen = await privateDisplay();
      // Without a GPU, WebKitGTK's compositing goes through Mesa's software GL on a thread a processor: four
      // times the processor time of painting without it, for nothing the tests look at (a canvas, no 3D).
      const env = { ...process.env, DISPLAY: screen.display };
      if (!compositing) env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';
      delete env.WAYLAND_DISPLAY;
      const drivers = [];
      return {
        name: 'webkit',
        display: screen.display,
        // A driver a tab: each session is a browser process with a profile of its own, and tabs may be open
        // at the same time.
        async open(url, { viewport = { width: 1400, height: 1050 } } = {}) {
          const driver = await WebKitDriver.start(env);
          drivers.push(driver);
          const session = await driver.session();
          const tab = new WebDriverTab(session);
          await tab.setViewport(viewport);
          const close = tab.close.bind(tab);
          tab.close = async () => {
            await close().catch(() => {});
            driver.close();
          };
          await tab.goto(url);
          return tab;
        },
        async close() {
          for (const driver of drivers) driver.close();
          screen.process.kill();
        },
      };
    },
  },
};
