// The keyboard and a gamepad as the pointer (web/steering.js): a press steps at once, a tap is one step, a
// hold glides faster and faster, Shift steps and glides finely, the stick has its dead zone and speed, the
// pointer stays on the screen; which keys do what; a gamepad read from its standard layout.
import assert from 'node:assert/strict';
import test from 'node:test';
import { PointerSteering, keyRole, padReading } from '../../../web/steering.js';

const from = (x, y) => {
  const s = new PointerSteering();
  s.moveTo(x, y);
  return s;
};

test('a press steps at once, and a tap is exactly one step, on the screen', () => {
  const cases = [
    ['right', 'right', false, [100, 100], [108, 100]],
    ['left', 'left', false, [100, 100], [92, 100]],
    ['up', 'up', false, [100, 100], [100, 92]],
    ['down', 'down', false, [100, 100], [100, 108]],
    ['fine right', 'right', true, [100, 100], [101, 100]],
    ['left at the left edge', 'left', false, [3, 100], [0, 100]],
    ['down at the bottom', 'down', false, [100, 475], [100, 479]],
    ['right at the right edge', 'right', false, [636, 0], [639, 0]],
  ];
  for (const [what, direction, fine, start, want] of cases) {
    const s = from(...start);
    s.press(direction, 'keys', fine, 1000);
    assert.deepEqual(s.at(), want, what);
    assert.deepEqual(s.advance(1200, fine), want, `${what}: within the hold delay`);
    s.release(direction, 'keys', 1240);
    assert.deepEqual(s.advance(6000, fine), want, `${what}: long after`);
    assert.equal(s.gliding, false, what);
  }
});

test('held, it glides faster the longer, however often it is asked', () => {
  // From x = 10: the step, then 200 u + 400 u^2 pixels after u seconds of glide, 1000 px/s after one second.
  for (const [ms, want] of [[250, 18], [750, 218], [1250, 618], [1300, 639]]) {
    const once = from(10, 50);
    once.press('right', 'keys', false, 0);
    assert.deepEqual(once.advance(ms, false), [want, 50], `asked once at ${ms} ms`);
    const often = from(10, 50);
    often.press('right', 'keys', false, 0);
    for (let t = 1; t <= ms; t += 7) often.advance(t, false);
    assert.deepEqual(often.advance(ms, false), once.at(), `asked every 7 ms up to ${ms} ms`);
  }
});

test('Shift glides slowly, and taken or let go mid-glide the glide starts over from its slowest', () => {
  const fine = from(100, 200);
  fine.press('up', 'keys', true, 0);
  assert.deepEqual(fine.advance(1250, true), [100, 169]);
  const s = from(300, 0);
  s.press('down', 'keys', false, 0);
  assert.deepEqual(s.advance(750, false), [300, 208]);
  s.advance(750, true);
  assert.deepEqual(s.advance(1750, true), [300, 238]);
  s.advance(1750, false);
  assert.deepEqual(s.advance(2250, false), [300, 438]);
});

test('the keys and the d-pad hold a direction together; opposite directions cancel', () => {
  const s = from(100, 100);
  s.press('down', 'keys', false, 0);
  s.press('down', 'pad', false, 100);
  assert.deepEqual(s.at(), [100, 108]);
  s.release('down', 'keys', 200);
  assert.equal(s.gliding, true);
  assert.deepEqual(s.advance(750, false), [100, 308]);
  s.releaseAll('pad', 750);
  assert.equal(s.gliding, false);
  const both = from(300, 100);
  both.press('left', 'keys', false, 0);
  both.press('right', 'keys', false, 0);
  assert.deepEqual(both.advance(2000, false), [300, 100]);
});

test('the stick glides past its dead zone with the square of the tilt', () => {
  const cases = [
    ['within the dead zone', 0.2, -0.1, 1000, [100, 100]],
    ['on its edge', 0.25, 0, 1000, [100, 100]],
    ['half way past it: a quarter of the top speed', 0.625, 0, 1000, [300, 100]],
    ['half way left', -0.625, 0, 1000, [0, 100]],
    ['full tilt down for a quarter second', 0, 1, 250, [100, 300]],
    ['full tilt on a slant for a fifth of a second', 0.6, 0.8, 200, [196, 228]],
  ];
  for (const [what, x, y, ms, want] of cases) {
    const s = from(100, 100);
    s.stick(x, y, 0);
    assert.deepEqual(s.advance(ms, false), want, what);
    s.stick(0, 0, ms);
    assert.deepEqual(s.advance(ms + 1000, false), want, `${what}: let go, it stays`);
  }
});

test('the real pointer moving puts it where that is', () => {
  const s = from(100, 100);
  s.press('right', 'keys', false, 0);
  s.release('right', 'keys', 50);
  s.moveTo(10, 20);
  s.press('down', 'keys', false, 100);
  assert.deepEqual(s.at(), [10, 28]);
  s.moveTo(700, -5);
  assert.deepEqual(s.at(), [639, 0]);
});

test('the arrows steer, Enter and Space are the left button, Backspace the right; not with Ctrl, Alt or Meta', () => {
  const key = (k, mods = {}) => keyRole({ key: k, ctrlKey: false, altKey: false, metaKey: false, ...mods });
  assert.deepEqual(key('ArrowLeft'), { direction: 'left' });
  assert.deepEqual(key('ArrowDown'), { direction: 'down' });
  assert.deepEqual(key('Enter'), { button: 1 });
  assert.deepEqual(key(' '), { button: 1 });
  assert.deepEqual(key('Backspace'), { button: 2 });
  assert.deepEqual(key('ArrowUp', { shiftKey: true }), { direction: 'up' }, 'Shift only makes it fine');
  for (const k of ['F11', 'F12', 'p', 'Escape', 'Tab']) assert.equal(key(k), null, k);
  assert.equal(key('Enter', { altKey: true }), null);
  assert.equal(key('ArrowLeft', { ctrlKey: true }), null);
  assert.equal(key(' ', { metaKey: true }), null);
});

test('a gamepad in the standard layout: the left stick, A, B and the d-pad', () => {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
  buttons[0].pressed = true;
  buttons[15].pressed = true;
  assert.deepEqual(padReading({ axes: [0.5, -1, 0, 0], buttons }),
                   { x: 0.5, y: -1, a: true, b: false, up: false, down: false, left: false, right: true });
  assert.deepEqual(padReading({ axes: [], buttons: [] }),
                   { x: 0, y: 0, a: false, b: false, up: false, down: false, left: false, right: false });
});
