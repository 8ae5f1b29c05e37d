// A run's life (web/run_state.js) on a clock of the test's own: its moves, the game's rests and what ends
// them, a pause holding them and program input, and a stop that ends a paused run too.
import assert from 'node:assert/strict';
import test from 'node:test';
import { RunLife } from '../../../web/run_state.js';

// Time moves only when the test says; timers and turns of the event loop run then, in time order.
function testClock() {
  let now = 0;
  let pending = [];
  const at = (when, f) => {
    const entry = { when, f };
    pending.push(entry);
    return () => {
      pending = pending.filter((e) => e !== entry);
    };
  };
  return {
    now: () => now,
    after: (ms, f) => at(now + ms, f),
    soon: (f) => at(now, f),
    advance(ms) {
      now += ms;
      for (;;) {
        const due = pending.filter((e) => e.when <= now).sort((a, b) => a.when - b.when)[0];
        if (!due) break;
        pending = pending.filter((e) => e !== due);
        due.f();
      }
    },
  };
}

// Whether a promise has settled, once the microtasks have run.
async function settled(promise) {
  let done = false;
  promise.then(() => { done = true; });
  await new Promise((resolve) => setImmediate(resolve));
  return done;
}

function running() {
  const clock = testClock();
  const life = new RunLife(clock);
  life.begin();
  return { clock, life };
}

test('the moves of a run, and those it cannot make', () => {
  const life = new RunLife(testClock());
  const seen = [];
  life.changed = (state) => seen.push(state);
  assert.equal(life.state, 'loading');
  assert.throws(() => life.pause(), /cannot pause from loading/);
  life.begin({ watching: true });
  assert.equal(life.watching, true);
  life.pause();
  life.resume();
  life.end(0);
  assert.equal(life.exitCode, 0);
  assert.throws(() => life.pause(), /cannot pause from ended/);
  assert.throws(() => life.resume(), /cannot resume from ended/);
  assert.throws(() => life.end(0), /cannot end from ended/);
  life.begin();
  assert.equal(life.exitCode, null, 'a new run has no exit status yet');
  assert.equal(life.watching, false);
  life.fail();
  life.end(3);
  assert.equal(life.state, 'failed', 'a run that failed stays failed when its game ends');
  assert.deepEqual(seen, ['running', 'paused', 'running', 'ended', 'running', 'failed']);
});

test('a rest ends at its time, and early on input only when it asks', async () => {
  const { clock, life } = running();
  const timed = life.rest(100, false);
  life.input();
  clock.advance(99);
  assert.equal(await settled(timed), false, 'not before its time, nor on input');
  clock.advance(1);
  assert.equal(await settled(timed), true, 'at its time');

  const short = life.rest(clock.now() + 2, false);
  clock.advance(0);
  assert.equal(await settled(short), true, 'shorter than a timer: at the next turn');

  const waiting = life.rest(Infinity, true);
  assert.equal(life.idle, true, 'resting until the player does something: idle');
  clock.advance(60000);
  assert.equal(await settled(waiting), false);
  life.input();
  assert.equal(await settled(waiting), true, 'woken by input');
  assert.equal(life.idle, false);

  const woken = life.rest(clock.now() + 500, true);
  assert.equal(life.idle, false, 'a timed rest is not idle');
  life.input();
  assert.equal(await settled(woken), true, 'a timed rest that asks is woken early');
});

test('paused, no rest ends and input wakes none, until the run goes on', async () => {
  const { clock, life } = running();
  const timed = life.rest(100, false);
  const waiting = life.rest(Infinity, true);
  life.pause();
  clock.advance(5000);
  life.input();
  assert.equal(await settled(timed), false, 'a rest whose time came while paused is held');
  assert.equal(await settled(waiting), false, 'input wakes nothing while paused');
  life.resume();
  assert.equal(await settled(timed), true, 'and ends when the run goes on');
  assert.equal(await settled(waiting), false, 'a rest for input still waits for it');
  life.input();
  assert.equal(await settled(waiting), true);
});

test('a stop ends the run from any state of it, paused too', async () => {
  const { clock, life } = running();
  const resting = life.rest(Infinity, true);
  const held = life.rest(clock.now() + 10, false);
  const timed = life.rest(clock.now() + 1000, false);
  life.pause();
  clock.advance(10);
  assert.equal(await settled(held), false, 'held by the pause');
  let quit = 0;
  const stopped = life.stop(() => ++quit);
  assert.equal(quit, 1, 'the game is told to quit');
  assert.equal(await settled(held), true, 'a rest held by the pause ends');
  assert.equal(await settled(resting), true, 'its rest for input ends now');
  assert.equal(await settled(timed), true, 'and a timed one, before its time');
  assert.equal(await settled(stopped), false, 'the stop is over when the game has ended ...');
  life.end(1);
  assert.equal(await settled(stopped), true, '... and then');
  assert.equal(life.state, 'ended');
  assert.equal(await settled(life.stop(() => ++quit)), true, 'a stop with no run is over at once');
  assert.equal(quit, 1);
});
