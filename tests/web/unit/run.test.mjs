// The runner's side of a run before the game's code takes it (web/run.js): the command line it gives the
// game and the files it lays into the game's file system, the input script byte for byte.
import assert from 'node:assert/strict';
import test from 'node:test';

// The runner's clock talks through a MessageChannel, which would keep Node running: a silent one will do here.
globalThis.MessageChannel = class {
  constructor() {
    this.port1 = {};
    this.port2 = { postMessage() {} };
  }
};
const { Runner } = await import('../../../web/run.js');

// Starts a run with `script`, the compiled code's factory stubbed: what the game was given.
function startWith(script) {
  let options = null;
  globalThis.createRi3plus = (given) => {
    options = given;
    return new Promise(() => {});  // the game never starts here
  };
  const runner = new Runner({ black() {} }, {});
  runner.code = {};
  runner.start([{ name: 'LOGO.SPR', bytes: new Uint8Array([1, 2, 3]), size: 3 }], { script });
  const written = new Map();
  const fs = {
    mkdir() {},
    writeFile: (path, data) => written.set(path, data),
    lookupPath: () => ({ node: {} }),
  };
  for (const step of options.preRun) step({ FS: fs });
  return { args: options.arguments, written };
}

test('the input script reaches the game byte for byte, bytes of 0x80 and more too', () => {
  // A script is bytes, a Latin-1 string in the page: a comment in Latin-1 and a shot's name with a byte
  // that is no character on its own in UTF-8.
  const script = 'move 10 20 # caf\u00e9\nshot \u00ff\u0080.png\n';
  const { args, written } = startWith(script);
  const input = args[args.indexOf('--input') + 1];
  const bytes = written.get(input);
  assert.ok(bytes instanceof Uint8Array, `the script is written as bytes, not as ${typeof bytes}`);
  assert.deepEqual([...bytes], [...script].map((c) => c.charCodeAt(0)));
});
