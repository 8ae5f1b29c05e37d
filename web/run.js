// The one owner of the game's runs: a new instance of the compiled code a run (play again, another data
// folder), the data files laid into its file system, its command line, the calls the web host makes on
// Module.web (hostCalls below) and the page's calls into the host (the ri3_web_* exports), and the run's life
// (run_state.js). Nothing else on the page starts, pauses or stops a run.
import { latin1Bytes } from './bytes.js';
import { RunLife, browserClock } from './run_state.js';
import { pageText } from './texts.js';

export const DATA_DIR = '/data';
const INPUT_FILE = '/input.txt';
const RECORDING_FILE = '/recording.txt';

// What host/web_host.cpp calls on Module.web, for the run `run` of `runner`. The names of the arguments are
// those of the host's side: tests/web/unit/host_calls.test.mjs holds the two sides to each other.
export function hostCalls(runner, run) {
  return {
    requestFrame() {
      runner.requestFrame();
    },
    // Draws the screen as it is now, at once.
    drawNow() {
      if (run.host) run.module._ri3_web_frame(run.host, 1);
    },
    // The picture's bytes (640x480 RGBA), and the band of its rows that changed since the frame last drawn.
    frame(rgba, firstRow, rowCount) {
      runner.picture.put(rgba, firstRow, rowCount);
      runner.handlers.framed();
    },
    rest(until, wakeOnInput) {
      return runner.life.rest(until, wakeOnInput);
    },
    traced(event, detail) {
      runner.handlers.traced(event, detail);
    },
    fileWritten(path) {
      runner.handlers.fileWritten(path, (file) => run.module.FS.readFile(file));
    },
    offerPicture(name, rgba, width, height) {
      runner.handlers.offerPicture(name, rgba, width, height);
    },
    // The input script is used up: the player has the mouse from now on, from (x, y), where the script left it.
    scriptEnded(x, y) {
      runner.handlers.scriptEnded(x, y);
    },
    // Before the factory's promise resolves: main is already running.
    started(host, module) {
      run.module = module;
      run.host = host;
      if (run.quit) module._ri3_web_quit(host);  // stopped while it was still starting
      else if (runner.life.state === 'paused') module._ri3_web_set_paused(host, 1);
    },
    ended(code) {
      run.host = 0;
      runner.ended(run, code);
    },
  };
}

export class Runner {
  // picture: where frames go (picture.js); handlers: { framed(), traced(event, detail),
  // fileWritten(path, read), offerPicture(name, rgba, width, height), scriptEnded(x, y), ended({ code, said,
  // recording, started, ownData }), failed(text) }.
  constructor(picture, handlers) {
    this.picture = picture;
    this.handlers = handlers;
    this.life = new RunLife(browserClock());
    this.code = null;   // the compiled code, instantiated for every run
    this.game = null;   // the running instance: { module, host, said, quit, started }
    this.framePending = false;
    this.heldPointer = null;  // the pointer as it was last while paused
  }

  get state() {
    return this.life.state;
  }

  // A run on `files` ([{ name, bytes, size }]): `script` the input script's text (Latin-1: a character a
  // byte) or null, `watching` a shared run, `trace` the trace lines on the console, `ownData` the player's own
  // files.
  start(files, { script = null, watching = false, trace = false, ownData = false } = {}) {
    const args = ['--data', DATA_DIR];
    if (trace) args.push('--trace');
    if (script !== null) args.push('--input', INPUT_FILE);
    args.push('--record', RECORDING_FILE);  // every run is recorded
    const run = { module: null, host: 0, said: [], quit: false, started: new Date(), ownData };
    this.game = run;
    this.heldPointer = null;
    this.picture.black();
    this.life.begin({ watching });
    const code = this.code, fail = (text) => this.fail(text);
    return createRi3plus({
      arguments: args,
      web: hostCalls(this, run),
      instantiateWasm(imports, receive) {
        // The game's main begins inside `receive`: what it throws before its first rest ends up here.
        WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code))
          .catch((error) => fail(pageText('codeNotStarted', { why: error.message || error })));
        return {};
      },
      preRun: [(module) => {
        module.FS.mkdir(DATA_DIR);
        for (const file of files) {
          const path = `${DATA_DIR}/${file.name}`;
          module.FS.writeFile(path, file.bytes);
          // A file read only as far as the game reads it still has its whole length.
          if (file.size > file.bytes.length) module.FS.lookupPath(path).node.usedBytes = file.size;
        }
        // Its bytes as they came: a string would be written as UTF-8.
        if (script !== null) module.FS.writeFile(INPUT_FILE, latin1Bytes(script));
      }],
      print: (line) => console.log(line),
      printErr: (line) => {
        if (line.startsWith('t=')) console.log(line);  // a trace line
        else run.said.push(line);  // the run's last words: how loud they are depends on how it ends
      },
      onAbort: (what) => fail(pageText('gameStopped', { why: what })),
    }).then((module) => {
      run.module = module;
    }, (error) => fail(pageText('codeNotStarted', { why: error.message || error })));
  }

  // A fault of the game's code after its first rest (it comes out of the rest it resumed from): the run fails
  // with it, never a picture that stands still without a word.
  faulted(error) {
    if (error instanceof WebAssembly.RuntimeError && this.life.live) this.fail(pageText('gameStopped', { why: error.message }));
  }

  fail(text) {
    this.life.fail();
    this.handlers.failed(text);
  }

  ended(run, code) {
    let recording = null;
    try {
      // Written as the run ended (a run stopped early writes what happened up to then).
      recording = run.module.FS.readFile(RECORDING_FILE);
    } catch (error) {
      // a run that never began (a bad command line) has none
    }
    this.handlers.ended({ code, said: run.said, recording, started: run.started, ownData: run.ownData });
    this.life.end(code);
  }

  // Ends the running game, if any, and resolves once it has.
  stop() {
    const run = this.game;
    return this.life.stop(() => {
      run.quit = true;
      if (run.host) run.module._ri3_web_quit(run.host);
    });
  }

  // Program time stands still while paused: the host is told, and the game's rests wait.
  setPaused(paused) {
    if (paused === (this.life.state === 'paused') || !this.life.live) return;
    const run = this.game;
    if (paused) this.life.pause();
    if (run.host) run.module._ri3_web_set_paused(run.host, paused ? 1 : 0);
    if (paused) return;
    this.life.resume();
    // The pointer as it is now: a click made and let go while paused is none.
    const held = this.heldPointer;
    this.heldPointer = null;
    if (held) this.pointer(...held);
  }

  // The pointer at game pixel (x, y), with the buttons held (bit 0 left, 1 right, 2 middle).
  pointer(x, y, buttons) {
    const run = this.game;
    if (!run || !run.host || !this.life.live) return;
    if (this.life.state === 'paused') {
      this.heldPointer = [x, y, buttons];
      return;
    }
    run.module._ri3_web_pointer(run.host, x, y, buttons);
    this.requestFrame();
    this.life.input();
  }

  // One frame at the browser's next animation frame: the host hands over what changed.
  requestFrame() {
    if (this.framePending) return;
    this.framePending = true;
    requestAnimationFrame(() => {
      this.framePending = false;
      const run = this.game;
      if (run && run.host) run.module._ri3_web_frame(run.host, 0);
    });
  }
}
