// The keyboard and gamepads as the mouse (steering.js): the arrows steer the game's pointer, Enter and Space
// are its left button and Backspace its right; a gamepad's left stick or d-pad steers it, A is the left
// button and B the right. What they make goes to the game as the mouse's pointer and buttons do
// (runner.pointer), so a recording of it is a mouse's. The real pointer's events come through here too, so
// that each goes on from where the other left the pointer. The page's own shortcuts (F11, F12), anything
// with Ctrl, Alt or Meta, and Enter and Space on the page's controls are left to the page.
import { PointerSteering, keyRole, padReading } from './steering.js';

// A page with no pad looks for one this often (the browser tells of a pad only once a button is pressed,
// and some never do); with one, at every animation frame.
const PAD_LOOK_MS = 500;
const PAD_DIRECTIONS = ['left', 'right', 'up', 'down'];

const interactive = (target) =>
  target instanceof Element && target.closest('button, input, select, textarea, a[href], [contenteditable]');

export class KeyboardAndPads {
  // runner: run.js's Runner; onPad(): a pad was found.
  constructor(runner, { onPad = () => {} } = {}) {
    this.runner = runner;
    this.onPad = onPad;
    this.steering = new PointerSteering();
    this.mouseButtons = 0;
    this.held = new Map();  // what holds a button ('key Enter', 'pad a', ...) -> its bit
    this.shift = false;
    this.pad = null;        // the last reading of the pads, or null when there is none
    this.ticking = false;
    this.sent = null;

    window.addEventListener('keydown', (event) => this.key(event, true));
    window.addEventListener('keyup', (event) => this.key(event, false));
    window.addEventListener('blur', () => this.letGo());
    window.addEventListener('gamepadconnected', () => this.tick());
    this.lookForPads();
  }

  // The real pointer at game pixel (x, y) with its buttons held.
  mouse(x, y, buttons) {
    this.mouseButtons = buttons;
    this.steering.moveTo(x, y);
    this.send(true);
  }

  // The game put its pointer at (x, y) itself (where an input script left it): the keys and pads go on from
  // there. The game has it already, so nothing is sent.
  place(x, y) {
    this.steering.moveTo(x, y);
    this.sent = `${x} ${y} ${this.buttons()}`;
  }

  // Where the page last put the game's pointer.
  at() {
    return this.steering.at();
  }

  key(event, down) {
    if (event.key === 'Shift') this.shift = down;
    const role = keyRole(event);
    if (!role || !this.runner.life.live) return;
    if (role.button && interactive(event.target)) return;  // Enter and Space on a button press the button
    event.preventDefault();  // no scrolling, no going back
    if (event.repeat) return;
    const now = performance.now();
    if (role.direction) {
      if (down) this.steering.press(role.direction, 'keys', event.shiftKey, now);
      else this.steering.release(role.direction, 'keys', now);
      this.send(false);
      this.tick();
    } else {
      this.hold(`key ${event.key}`, role.button, down);
    }
  }

  hold(holder, bit, down) {
    if (this.held.has(holder) === down) return;
    if (down) this.held.set(holder, bit);
    else this.held.delete(holder);
    this.send(false);
  }

  buttons() {
    let bits = this.mouseButtons;
    for (const bit of this.held.values()) bits |= bit;
    return bits;
  }

  // The pointer and the buttons to the game, when they changed (`always`: the real pointer's own event).
  send(always) {
    const [x, y] = this.steering.at();
    const buttons = this.buttons();
    const key = `${x} ${y} ${buttons}`;
    if (!always && key === this.sent) return;
    this.sent = key;
    this.runner.pointer(x, y, buttons);
  }

  letGo() {
    const now = performance.now();
    this.steering.releaseAll('keys', now);
    this.shift = false;
    for (const holder of [...this.held.keys()]) if (holder.startsWith('key ')) this.held.delete(holder);
    this.send(false);
  }

  // The pads as they are now, merged: the first stick out of the middle, every button of any.
  readPads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((p) => p && p.connected) : [];
    if (pads.length === 0) return null;
    const readings = pads.map(padReading);
    const merged = { ...readings.find((r) => Math.hypot(r.x, r.y) > 0.25) || readings[0] };
    for (const name of ['a', 'b', ...PAD_DIRECTIONS]) merged[name] = readings.some((r) => r[name]);
    return merged;
  }

  lookForPads() {
    if (!this.ticking) this.steerPads();
    setTimeout(() => this.lookForPads(), PAD_LOOK_MS);
  }

  // What the pads changed since they were last read.
  steerPads() {
    const now = performance.now();
    const reading = this.readPads();
    const before = this.pad;
    this.pad = reading;
    if (reading && !before) this.onPad();
    if (!reading) {
      if (before) {
        this.steering.releaseAll('pad', now);
        this.hold('pad a', 1, false);
        this.hold('pad b', 2, false);
      }
      return;
    }
    const was = before || { x: 0, y: 0 };
    for (const direction of PAD_DIRECTIONS) {
      if (reading[direction] && !was[direction]) this.steering.press(direction, 'pad', false, now);
      else if (!reading[direction] && was[direction]) this.steering.release(direction, 'pad', now);
    }
    if (reading.x !== was.x || reading.y !== was.y) this.steering.stick(reading.x, reading.y, now);
    this.hold('pad a', 1, reading.a);
    this.hold('pad b', 2, reading.b);
    this.tick();
  }

  // Once an animation frame while something glides or a pad is there.
  tick() {
    if (this.ticking) return;
    this.ticking = true;
    requestAnimationFrame(() => {
      this.ticking = false;
      this.steerPads();
      if (this.steering.gliding) {
        this.steering.advance(performance.now(), this.shift);
        this.send(false);
      }
      if (this.steering.gliding || this.pad) this.tick();
    });
  }
}
