// A run's life, owned in one place: what the page is doing with the game ("loading", "running", "paused",
// "ended", "failed"), whether the run is a shared one the player watches, the game's rests and what wakes
// them, and who waits for the run to end. No page, no game: run.js drives it, and it is tested on a clock of
// the test's own.
//
// The game hands the browser its turn only in its rests: until a time (Infinity: until woken), and woken early
// by the player's input when it asks. Paused, a rest that is over is held until the run goes on, and input
// wakes none; program time stands still meanwhile on the host's side. Stopping ends the run from any state of
// it, paused too: every rest is let go, and the game ends at its next call to the host.

// What moves a run from which states to which.
const MOVES = {
  begin: [['loading', 'ended', 'failed'], 'running'],
  pause: [['running'], 'paused'],
  resume: [['paused'], 'running'],
  end: [['running', 'paused'], 'ended'],
  fail: [['loading', 'running', 'paused', 'ended', 'failed'], 'failed'],
};

// The browser's clock: performance.now(), timers, and a turn of the event loop for rests shorter than a timer
// can wait (nested timers wait at least 4 ms).
export function browserClock() {
  const channel = new MessageChannel();
  const soon = [];
  channel.port1.onmessage = () => {
    const next = soon.shift();
    if (next) next();
  };
  return {
    now: () => performance.now(),
    after(ms, f) {
      const timer = setTimeout(f, ms);
      return () => clearTimeout(timer);
    },
    soon(f) {
      soon.push(f);
      channel.port2.postMessage(0);
      return () => {
        const i = soon.indexOf(f);
        if (i >= 0) soon.splice(i, 1);
      };
    },
  };
}

export class RunLife {
  constructor(clock) {
    this.clock = clock;
    this.state = 'loading';
    this.exitCode = null;
    this.watching = false;   // a shared run: nothing it writes is kept
    this.idle = false;       // the game rests until the player does something
    this.rests = new Set();  // the rests not over yet: each one's end
    this.wake = null;        // the end of the rest that input ends
    this.held = [];          // rests over while paused
    this.stopping = false;
    this.endWaiters = [];
    this.changed = () => {};  // told after every move
  }

  move(event) {
    const [from, to] = MOVES[event];
    if (!from.includes(this.state)) throw new Error(`a run cannot ${event} from ${this.state}`);
    this.state = to;
    this.changed(to);
  }

  // A run begins (the page's own, or a shared one that is watched).
  begin({ watching = false } = {}) {
    this.move('begin');
    this.exitCode = null;
    this.watching = watching;
    this.idle = false;
    this.rests.clear();
    this.wake = null;
    this.held = [];
    this.stopping = false;
  }

  pause() {
    this.move('pause');
  }

  // Goes on after a pause: the rests that ended meanwhile end now.
  resume() {
    this.move('resume');
    this.release();
  }

  // The game has ended with this exit status.
  end(code) {
    this.exitCode = code;
    this.idle = false;
    this.release();
    if (this.state !== 'failed') this.move('end');  // a run that failed meanwhile stays failed
    const waiters = this.endWaiters;
    this.endWaiters = [];
    for (const resolve of waiters) resolve();
  }

  fail() {
    this.idle = false;
    this.move('fail');
  }

  get live() {
    return this.state === 'running' || this.state === 'paused';
  }

  // Resolves at `until` (the clock's time; Infinity: never), or at the player's next input when `wakeOnInput`.
  rest(until, wakeOnInput) {
    return new Promise((resolve) => {
      let cancel = null;
      const done = () => {
        if (cancel) cancel();
        cancel = null;
        this.rests.delete(done);
        if (this.wake === done) this.wake = null;
        this.idle = false;
        if (this.state === 'paused' && !this.stopping) this.held.push(resolve);
        else resolve();
      };
      this.rests.add(done);
      if (wakeOnInput) this.wake = done;
      if (until === Infinity) {
        this.idle = wakeOnInput;
        return;
      }
      const left = until - this.clock.now();
      // A timer wakes up to a millisecond or so late, which the game's next wait makes up for; a shorter rest
      // passes by a turn of the event loop.
      cancel = left >= 4 ? this.clock.after(Math.ceil(left), done) : this.clock.soon(done);
    });
  }

  // The player did something: a rest that waits for it ends (not while paused).
  input() {
    if (this.wake && this.state === 'running') this.wake();
  }

  // Ends the run: `quit` tells the game to stop, and every rest ends now; resolves once the run has ended.
  stop(quit) {
    if (!this.live) return Promise.resolve();
    const ended = new Promise((resolve) => this.endWaiters.push(resolve));
    this.stopping = true;
    quit();
    for (const done of [...this.rests]) done();
    this.release();
    return ended;
  }

  release() {
    const held = this.held;
    this.held = [];
    for (const resolve of held) resolve();
  }
}
