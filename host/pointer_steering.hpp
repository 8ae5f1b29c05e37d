#pragma once
// The keyboard and a gamepad as the mouse: where their arrow keys, d-pad and stick put the pointer. A press
// moves it one step at once; held, it glides after a moment, faster the longer it is held; with the fine
// modifier a step is one pixel and the glide slow (taken or let go mid-glide, the glide starts over from its
// slowest). A stick out of its dead zone glides it at a speed that
// grows with the tilt. The real mouse moving puts it where the mouse is. What it gives is a pointer position
// like the mouse's: the window feeds it to the same pointer input, so the game, --record and a replay see a
// mouse. Pure arithmetic: every time is given, never read from a clock. The page has its counterpart in
// web/steering.js, with the same numbers.

#include <array>
#include <chrono>
#include <optional>

#include "host/window_layout.hpp"

namespace ri3 {

class PointerSteering {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Direction { kLeft, kRight, kUp, kDown };
  // Who holds a direction: a key let go does not stop the d-pad still held, nor the other way round.
  enum class Source { kKeys, kPad };

  static constexpr double kStep = 8;      // one press, in game pixels
  static constexpr double kFineStep = 1;  // one press with the fine modifier
  // Held this long after its step, a direction glides: from kGlideStart pixels a second, growing to kGlideTop
  // over kGlideRamp; with the fine modifier at kFineGlide.
  static constexpr Clock::duration kHoldDelay = std::chrono::milliseconds(250);
  static constexpr double kGlideStart = 200, kGlideTop = 1000, kFineGlide = 30;
  static constexpr Clock::duration kGlideRamp = std::chrono::seconds(1);
  // A stick's tilt, -1..1 each way: none within the dead zone, then up to kStickTop pixels a second at full
  // tilt, growing with the square of the tilt past the dead zone, so that a small tilt aims finely.
  static constexpr double kDeadZone = 0.25, kStickTop = 800;

  // The real mouse is at `at`: steering goes on from there.
  void MoveTo(ScreenPoint at);
  // A direction pressed (its step at once) or let go, at `at`; `fine`: the fine modifier is held.
  void Press(Direction direction, Source source, bool fine, Clock::time_point at);
  void Release(Direction direction, Source source, Clock::time_point at);
  // The stick's tilt from `at` on.
  void Stick(double x, double y, Clock::time_point at);
  // Everything let go (the window lost the keyboard, a pad was unplugged).
  void ReleaseAll(Source source, Clock::time_point at);

  // Where the pointer is at `now`, having glided since the last call (or the last change) by what was held.
  ScreenPoint Advance(Clock::time_point now, bool fine);
  ScreenPoint at() const;
  // True while something held moves the pointer by itself (or will, once held long enough): the caller
  // advances it again soon.
  bool gliding() const;

 private:
  struct Held {
    std::array<bool, 2> by{};                // by source
    std::optional<Clock::time_point> since;  // held by any since then
  };
  // How far a direction held since `since` has glided from its press up to `at` (0 before kHoldDelay).
  static double Glided(Clock::time_point since, Clock::time_point at, bool fine);
  void Glide(Clock::time_point now, bool fine);
  static void Let(Held& held, Source source);
  void Restart(bool wasFine);
  void Clamp();

  double x_ = kScreenWidth / 2, y_ = kScreenHeight / 2;
  std::array<Held, 4> held_{};
  double stickX_ = 0, stickY_ = 0;
  std::optional<Clock::time_point> last_;  // when the pointer last glided up to
  bool fine_ = false;                      // the fine modifier, as last told
};

}  // namespace ri3
