#pragma once
// The buttons between the pointer's events and the game's mouse reads. The window reports presses and
// releases as they happen; the game asks what is held only when it polls. So that no click is lost between
// two polls, each read takes at most one change, and a press stays held for a while even when released at
// once. Pure logic: the time of every event and read is given, never read from a clock.

#include <chrono>
#include <cstdint>
#include <deque>

namespace ri3 {

class ButtonQueue {
 public:
  using Clock = std::chrono::steady_clock;

  // A press released sooner is still reported as held this long, so a poll loop cannot miss it.
  static constexpr Clock::duration kMinimumHold = std::chrono::milliseconds(40);
  // A button change no read has seen for this long is history: like the mouse driver, which only tells what
  // is held now, the game does not get a click made while it was busy elsewhere (in a fade, say).
  static constexpr Clock::duration kStaleChange = std::chrono::milliseconds(100);
  // Changes beyond this many waiting are dropped (a flood of events while the game is busy).
  static constexpr std::size_t kMostWaiting = 64;

  // A button (bit 0 left, 1 right, 2 middle) went down or up at `at`.
  void Change(std::int16_t bit, bool down, Clock::time_point at);
  // The buttons held (bits as above) are now `held`, as at `at`.
  void Set(std::int16_t held, Clock::time_point at);

  // A mouse read at `now`: the buttons it reports.
  std::int16_t Read(Clock::time_point now);

  // What the last read reported.
  std::int16_t buttons() const { return buttons_; }
  // True while a change waits for a read.
  bool pending() const { return !changes_.empty(); }
  // True while the change waiting is a release that a read at `now` would not take yet.
  bool HeldBack(Clock::time_point now) const;
  // When a held press may be let go: the last change a read took plus kMinimumHold.
  Clock::time_point ReleaseDue() const { return lastTaken_ + kMinimumHold; }

 private:
  struct Waiting {
    std::int16_t buttons;  // all the buttons held after the change
    Clock::time_point at;
  };
  std::deque<Waiting> changes_;
  std::int16_t buttons_ = 0;
  Clock::time_point lastTaken_{};
};

}  // namespace ri3
