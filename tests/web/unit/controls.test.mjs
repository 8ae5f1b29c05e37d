// The bar's controls (web/controls.js): each of index.html's buttons in the bar has its row in the table, and
// the bar shows what each state of a run wants: a pause while a run plays, another run once it has ended or
// while it is paused, the recording's controls once it has ended.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import test from 'node:test';
import { CONTROLS, controlsFor } from '../../../web/controls.js';

const html = readFileSync(new URL('../../../web/index.html', import.meta.url), 'utf8');
const bar = html.slice(html.indexOf('<nav id="bar"'), html.indexOf('</nav>'));

test("every button of the bar is a control of the table, and the other way round", () => {
  const buttons = [...bar.matchAll(/<button\b[^>]*\bid="([^"]+)"/g)].map((m) => m[1]);
  assert.deepEqual(CONTROLS.map((c) => c.id), buttons, 'in the same order');
});

const shown = (facts) => controlsFor(facts).filter((c) => c.shown).map((c) => c.id).join(' ');
const control = (facts, id) => controlsFor(facts).find((c) => c.id === id);
const base = { scaling: 'crisp', faceDat: false, recording: false, video: true, videoOn: false };

test('the controls shown in each state of a run', () => {
  assert.equal(shown({ ...base, state: 'loading' }), 'fullscreen scaling screenshot choose video');
  assert.equal(shown({ ...base, state: 'running' }), 'fullscreen scaling screenshot choose video pause');
  assert.equal(shown({ ...base, state: 'paused' }), 'fullscreen scaling screenshot choose video pause again');
  assert.equal(shown({ ...base, state: 'ended', recording: true, faceDat: true }),
               'fullscreen scaling screenshot choose facedat video recording share again');
  assert.equal(shown({ ...base, state: 'running', recording: true }),
               'fullscreen scaling screenshot choose video pause', 'a recording is offered once its run has ended');
  assert.equal(shown({ ...base, state: 'failed' }), 'fullscreen scaling screenshot choose video');
  assert.equal(shown({ ...base, state: 'failed', playable: true }), 'fullscreen scaling screenshot choose video again',
               'a page that failed with the game loaded can still be played');
});

test('what the controls say', () => {
  assert.equal(control({ ...base, state: 'running' }, 'pause').says, 'Pause');
  assert.deepEqual(control({ ...base, state: 'paused' }, 'pause'),
                   { id: 'pause', shown: true, says: 'Go on', name: null, active: true, disabled: false, tip: null });
  assert.equal(control({ ...base, state: 'running' }, 'video').says, 'Record video');
  assert.equal(control({ ...base, state: 'running', videoOn: true }, 'video').says, 'Stop video');
  assert.equal(control({ ...base, state: 'running', scaling: 'fit' }, 'scaling').name, 'Scaling: Fit');
  assert.equal(control({ ...base, state: 'ended' }, 'again').says, 'Play again');
  assert.equal(control({ ...base, state: 'failed', playable: true }, 'again').says, 'Play the game');
});

test('where the browser cannot record video, the button says so instead of offering it', () => {
  const cannot = control({ ...base, state: 'running', video: false, noVideo: 'it recorded nothing' }, 'video');
  assert.deepEqual([cannot.shown, cannot.disabled, cannot.says], [true, true, 'No video here']);
  assert.equal(cannot.tip, 'This browser cannot record video of the game (it recorded nothing).');
  const can = control({ ...base, state: 'running' }, 'video');
  assert.deepEqual([can.disabled, can.tip], [false, null]);
});
