// Pure: the keyboard and a gamepad as the mouse, the page's counterpart of host/pointer_steering.hpp with the
// same numbers. A press of an arrow (or the d-pad) moves the pointer one step at once; held, it glides after a
// moment, faster the longer it is held; with Shift a step is one pixel and the glide slow (taken or let go
// mid-glide, the glide starts over from its slowest). A stick out of its dead zone glides it at a speed that
// grows with the square of the tilt. The real pointer moving puts it where that is. Times are in
// milliseconds, given, never read from a clock; positions are game pixels, 0..639 and 0..479.

export const STEP = 8;
export const FINE_STEP = 1;
export const HOLD_DELAY = 250;     // ms held before a direction glides
export const GLIDE_START = 200;    // pixels a second when the glide starts
export const GLIDE_TOP = 1000;     // ... reached after GLIDE_RAMP
export const GLIDE_RAMP = 1000;    // ms
export const FINE_GLIDE = 30;      // pixels a second with Shift
export const DEAD_ZONE = 0.25;     // of a stick's tilt, -1..1 each way
export const STICK_TOP = 800;      // pixels a second at full tilt

const WIDTH = 640, HEIGHT = 480;
const DIRECTIONS = { left: [-1, 0], right: [1, 0], up: [0, -1], down: [0, 1] };
// A glide asked for in many short stretches adds up to what one long one gives, less rounding.
const ROUNDING = 1e-6;

// How far a direction held since `since` has glided by `at` (0 before HOLD_DELAY).
function glided(since, at, fine) {
  const u = (at - since - HOLD_DELAY) / 1000;
  if (u <= 0) return 0;
  if (fine) return FINE_GLIDE * u;
  const ramp = GLIDE_RAMP / 1000, rising = Math.min(u, ramp);
  return GLIDE_START * rising + (GLIDE_TOP - GLIDE_START) * rising * rising / (2 * ramp) +
         GLIDE_TOP * Math.max(0, u - ramp);
}

const clamp = (v, top) => Math.min(Math.max(v, 0), top);

export class PointerSteering {
  constructor() {
    this.x = WIDTH / 2;
    this.y = HEIGHT / 2;
    // By direction: the sources holding it ('keys', 'pad') and since when any has.
    this.held = new Map(Object.keys(DIRECTIONS).map((d) => [d, { by: new Set(), since: null }]));
    this.stickX = 0;
    this.stickY = 0;
    this.last = null;
    this.fine = false;
  }

  // The real pointer is at (x, y): steering goes on from there.
  moveTo(x, y) {
    this.x = clamp(x, WIDTH - 1);
    this.y = clamp(y, HEIGHT - 1);
  }

  // A direction ('left', 'right', 'up', 'down') pressed by a source at `at`: its step at once.
  press(direction, source, fine, at) {
    this.glide(at, fine);
    const held = this.held.get(direction);
    held.by.add(source);
    if (held.since !== null) return;  // held already (by the other source): it glides on as it did
    held.since = at;
    const [dx, dy] = DIRECTIONS[direction];
    const step = fine ? FINE_STEP : STEP;
    this.moveTo(this.x + dx * step, this.y + dy * step);
  }

  release(direction, source, at) {
    this.glide(at, this.fine);
    this.let(this.held.get(direction), source);
  }

  // The stick's tilt from `at` on.
  stick(x, y, at) {
    this.glide(at, this.fine);
    this.stickX = Math.min(Math.max(x, -1), 1);
    this.stickY = Math.min(Math.max(y, -1), 1);
  }

  // Everything a source holds let go (the page lost the keyboard, a pad went away).
  releaseAll(source, at) {
    this.glide(at, this.fine);
    for (const held of this.held.values()) this.let(held, source);
    if (source === 'pad') this.stickX = this.stickY = 0;
  }

  // Where the pointer is at `now`, having glided since the last change by what was held.
  advance(now, fine) {
    this.glide(now, fine);
    return this.at();
  }

  at() {
    return [Math.floor(this.x + ROUNDING), Math.floor(this.y + ROUNDING)];
  }

  // True while something held moves the pointer by itself (or will, once held long enough).
  get gliding() {
    return Math.hypot(this.stickX, this.stickY) > DEAD_ZONE ||
           [...this.held.values()].some((held) => held.since !== null);
  }

  let(held, source) {
    held.by.delete(source);
    if (held.by.size === 0) held.since = null;
  }

  glide(now, fine) {
    const wasFine = this.fine;
    this.fine = fine;
    if (this.last === null || now <= this.last) {
      this.last = this.last === null ? now : Math.max(now, this.last);
      this.restart(wasFine);
      return;
    }
    const from = this.last;
    for (const [direction, held] of this.held) {
      if (held.since === null) continue;
      const moved = glided(held.since, now, wasFine) - glided(held.since, Math.max(from, held.since), wasFine);
      const [dx, dy] = DIRECTIONS[direction];
      this.x += dx * moved;
      this.y += dy * moved;
    }
    const tilt = Math.hypot(this.stickX, this.stickY);
    if (tilt > DEAD_ZONE) {
      const past = Math.min(1, (Math.min(tilt, 1) - DEAD_ZONE) / (1 - DEAD_ZONE));
      const distance = STICK_TOP * past * past * (now - from) / 1000;
      this.x += distance * this.stickX / tilt;
      this.y += distance * this.stickY / tilt;
    }
    this.last = now;
    this.moveTo(this.x, this.y);
    this.restart(wasFine);
  }

  // Shift taken or let go mid-glide: the glide goes on at once from its slowest speed.
  restart(wasFine) {
    if (wasFine === this.fine || this.last === null) return;
    for (const held of this.held.values())
      if (held.since !== null && held.since + HOLD_DELAY < this.last) held.since = this.last - HOLD_DELAY;
  }
}

// What a key does for the pointer: { direction } for the arrows, { button } (1 left, 2 right) for Enter and
// Space, and Backspace; null for any other key, and with Ctrl, Alt or Meta held (the browser's and the
// page's shortcuts).
export function keyRole(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return null;
  const direction = { ArrowLeft: 'left', ArrowRight: 'right', ArrowUp: 'up', ArrowDown: 'down' }[event.key];
  if (direction) return { direction };
  if (event.key === 'Enter' || event.key === ' ') return { button: 1 };
  if (event.key === 'Backspace') return { button: 2 };
  return null;
}

// A gamepad as the pointer needs it, from the Gamepad API's standard layout: the left stick, A and B, the
// d-pad.
export function padReading(pad) {
  const pressed = (i) => Boolean(pad.buttons[i] && pad.buttons[i].pressed);
  return {
    x: pad.axes[0] || 0, y: pad.axes[1] || 0,
    a: pressed(0), b: pressed(1),
    up: pressed(12), down: pressed(13), left: pressed(14), right: pressed(15),
  };
}
