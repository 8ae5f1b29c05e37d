// A small client of the W3C WebDriver protocol over fetch, enough to drive WebKitGTK through Debian's
// WebKitWebDriver: a session, its page, scripts, pointer and key actions, the window's size. WebKitGTK needs a
// display: the driver gets a private Xvfb of its own, so that no event reaches a desktop someone is using.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

export const WEBKIT_DRIVER = process.env.RI3_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
export const MINIBROWSER = process.env.RI3_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The display servers and drivers started here end with this process, however it ends.
const children = new Set();
const endChildren = () => {
  for (const child of children) child.kill();
};
process.on('exit', endChildren);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'])
  process.once(signal, () => {
    endChildren();
    process.exit(128 + { SIGINT: 2, SIGTERM: 15, SIGHUP: 1 }[signal]);
  });
// No command of a session takes this long but one the browser never answers.
const COMMAND_BOUND_MS = 60000;
function started(child) {
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A private X display: { display, process }. Xvfb tells the number it picked on the descriptor given.
export async function privateDisplay(width = 1920, height = 1200) {
  const child = started(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp',
                                       '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] }));
  let number = '';
  child.stdio[3].on('data', (d) => { number += d; });
  const end = Date.now() + 10000;
  while (!/\n/.test(number) && child.exitCode === null && Date.now() < end) await sleep(20);
  if (!/\n/.test(number)) {
    child.kill();
    throw new Error('Xvfb could not start (make deps installs xvfb)');
  }
  return { display: `:${number.trim()}`, process: child };
}

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`WebDriver: ${value.error || status}: ${value.message || JSON.stringify(value)}`);
    this.error = value.error;
  }
}

// One WebKitWebDriver process on a free port, with its display.
export class WebKitDriver {
  static async start(env) {
    const port = await freePort();
    const child = started(spawn(WEBKIT_DRIVER, [`--port=${port}`], { stdio: ['ignore', 'ignore', 'pipe'], env }));
    let log = '';
    child.stderr.on('data', (d) => { log = (log + d).slice(-4000); });
    const driver = new WebKitDriver(`http://127.0.0.1:${port}`, child, () => log);
    const end = Date.now() + 10000;
    for (;;) {
      try {
        await driver.command('GET', '/status');
        return driver;
      } catch (error) {
        if (child.exitCode !== null || Date.now() > end) {
          child.kill();
          throw new Error(`WebKitWebDriver did not start: ${log.slice(-500) || error.message}`);
        }
        await sleep(50);
      }
    }
  }
  constructor(base, child, log) {
    this.base = base;
    this.process = child;
    this.log = log;
  }
  async command(method, path, body) {
    const response = await fetch(this.base + path, {
      method, headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body), signal: AbortSignal.timeout(COMMAND_BOUND_MS),
    });
    const text = await response.text();
    let value;
    try {
      ({ value } = JSON.parse(text));
    } catch {
      value = { message: text };
    }
    if (!response.ok) throw new WebDriverError(response.status, value || {});
    return value;
  }
  // A new session: a new browser process with a profile of its own.
  async session(capabilities = {}) {
    const value = await this.command('POST', '/session', {
      capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation'] }, ...capabilities,
      } },
    });
    return new WebDriverSession(this, value.sessionId);
  }
  close() {
    this.process.kill();
  }
}

export class WebDriverSession {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }
  command(method, path, body) {
    return this.driver.command(method, `/session/${this.id}${path}`, body);
  }
  navigate(url) {
    return this.command('POST', '/url', { url });
  }
  // Runs `script` (a function body, its arguments in `arguments`) in the page; a promise it returns is awaited.
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }
  actions(actions) {
    return this.command('POST', '/actions', { actions });
  }
  // The element `selector` names, as actions take it for an origin.
  async element(selector) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return { [ELEMENT]: value[ELEMENT] };
  }
  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }
  delete() {
    return this.command('DELETE', '');
  }
}

// The key that names an element in WebDriver's answers and actions.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The W3C key codes of the keys the tests press.
export const KEYS = { F11: '\uE03B', F12: '\uE03C', Escape: '\uE00C', Enter: '\uE007' };
