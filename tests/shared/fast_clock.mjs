// For the tests whose subject begins at the first board: until the game first rests for the player's input (the
// face shape board) or the run ends (a replay, which never rests), the page's clock (performance.now(), which
// the game's program time is) and its timers run FAST_INTRO times as fast, so that the logo and the intro pass
// in a second or two instead of 12.9 s. The game does, draws and reads all the same, at the same program
// times: only the real time between its waits is shorter. From that rest on the clock runs at its real rate
// again, continuing from where it is. `fastClock` runs in the page, before any script of the page's own:
// playwright-core's init script (harness.mjs), or the engine tests' hook (engines/site.mjs); with `now` false
// the clock keeps its real rate until window.ri3FastIntro() is called (a run's end, say).
export const FAST_INTRO = 20;
export function fastClock(factor, now = true) {
  const realNow = performance.now.bind(performance);
  const realTimeout = window.setTimeout.bind(window);
  const realInterval = window.setInterval.bind(window);
  let speed = 1, realBase = realNow(), base = realBase;
  const setSpeed = (to) => {
    base = base + (realNow() - realBase) * speed;
    realBase = realNow();
    speed = to;
  };
  performance.now = () => base + (realNow() - realBase) * speed;
  window.setTimeout = (f, ms = 0, ...rest) => realTimeout(f, ms / speed, ...rest);
  // Fast until the game first rests for input or the run ends; again for the next run when a test asks (a new
  // run's intro), or for a stretch of a run until it logs a line like `until` (the source of a RegExp).
  let until = null;
  const log = console.log;
  console.log = function (...values) {
    if (until && until.test(String(values[0]))) {
      until = null;
      setSpeed(1);
    }
    return log.apply(this, values);
  };
  window.ri3FastIntro = (untilLine = null) => {
    setSpeed(factor);
    until = untilLine === null ? null : new RegExp(untilLine);
    const watch = realInterval(() => {
      if (speed === 1) clearInterval(watch);
      else if (window.ri3plus && (window.ri3plus.idle() || window.ri3plus.state() === 'ended')) {
        setSpeed(1);
        clearInterval(watch);
      }
    }, 2);
  };
  if (now) window.ri3FastIntro();
}
