#pragma once
// When the game's thread may rest and until when, when the next picture is due, and the text cursor's blink:
// the same decisions for every host that runs the game on a real clock (the window, the page). Pure: every
// time is passed in; nothing here reads a clock, sleeps or draws.
//
// The game polls: a board reads the mouse until a button goes down, a wait of whole seconds reads the clock
// until the second changes. A poll that would see nothing new rests instead of spinning a core, but never so
// long that it changes what the game sees. Just after a change the game is still reading the same click: one
// read for the press, then one for each hot spot it tests, which on a real machine follow within
// microseconds, before the pointer can move on. So the few polls after a change read at once; for a while
// after that a rest is as short as a quick poll's gap; only then does the board wait for the player, and only
// input (or a due time) ends its rest.

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/host.hpp"
#include "host/shown.hpp"

namespace ri3 {

class Pacing {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = Clock::time_point;
  static constexpr TimePoint kNever = TimePoint::max();

  // The text cursor's blink: on for this long, then off for as long.
  static constexpr Clock::duration kBlink = std::chrono::milliseconds(267);
  // How many polls after a read that told something new read at once: a board tests up to four hot spots
  // after a press, one read each.
  static constexpr int kQuickPolls = 4;
  // For this long after the mouse reads last saw something new, a poll that sees nothing rests at most
  // kSettleRest; after that it rests until input or a due time.
  static constexpr Clock::duration kSettle = std::chrono::milliseconds(200);
  static constexpr Clock::duration kSettleRest = std::chrono::milliseconds(20);
  // A script moves the pointer by the clock, not by input: its polls rest this long at most.
  static constexpr Clock::duration kScriptRest = std::chrono::milliseconds(1);
  // A clock poll sleeps past the next second by this much, so that it reads the new second.
  static constexpr Clock::duration kPastSecond = std::chrono::microseconds(100);
  // Making and handing over a picture takes a fraction of this; a wait with less left does not start one.
  static constexpr Clock::duration kPublishRoom = std::chrono::milliseconds(1);

  // `start`: when the run began (the blink counts from it); `refresh`: the least time between two pictures
  // (a display's refresh; zero where the page paces the pictures itself).
  Pacing(TimePoint start, Clock::duration refresh) : start_(start), refresh_(refresh) {}
  void SetRefresh(Clock::duration refresh) { refresh_ = refresh; }

  // --- the text cursor ---
  bool CursorOn(TimePoint now) const;
  // When the cursor next turns on or off.
  TimePoint NextBlink(TimePoint now) const;
  // Nothing types on the text screen any more: the cursor stays off and no picture is due for it.
  void StopBlinking() { blinking_ = false; }

  // --- pictures ---
  // When the next picture is due, `showing` being what one made at `now` would show (its text cursor as
  // CursorOn tells it): at once when that differs from the last one published (but at most one per refresh),
  // at the next blink on the text screen, else kNever.
  TimePoint NextFrameAt(TimePoint now, const Shown& showing) const;
  bool FrameDue(TimePoint now, const Shown& showing) const { return NextFrameAt(now, showing) <= now; }
  void Published(TimePoint now, const Shown& shown);

  // --- waits ---
  // The game waits (it is not polling): its next poll does not rest.
  void Waited();
  // In a wait that ends at `deadline`: whether to publish the picture due now, and when to wake next (the
  // deadline, or sooner to publish the next picture).
  bool PublishInWait(TimePoint now, TimePoint deadline, const Shown& showing) const;
  TimePoint WaitWake(TimePoint now, TimePoint deadline, const Shown& showing) const;

  // --- polls ---
  struct MousePoll {
    std::uint64_t generation = 0;  // the display's, now
    bool nothingNew = false;       // a read now would tell what the last read told: no button change it could
                                   // take, the pointer where it was (a script: always)
    bool scripted = false;
    TimePoint scriptDue = kNever;   // with a script: when its next line is due
    TimePoint releaseDue = kNever;  // when a held press may be let go, while a button change waits
  };
  // A mouse poll at `now`: nothing when it reads at once, else the time to rest until (kNever: until input).
  // Input ends the rest early, except with a script.
  std::optional<TimePoint> MouseRest(TimePoint now, const MousePoll& poll, const Shown& showing);
  // The read the poll made: `state` as given to the game, the display's generation after it.
  void MouseRead(const MouseState& state, std::uint64_t generation);
  const MouseState& lastMouse() const { return lastMouse_; }

  struct ClockPoll {
    std::int32_t second = 0;  // the time of day's second, now
    Clock::duration untilNextSecond{};
    std::uint64_t generation = 0;  // the display's, now
  };
  // A clock poll at `now`: nothing when it reads at once, else the time to rest until. Input does not end it.
  std::optional<TimePoint> ClockRest(TimePoint now, const ClockPoll& poll, const Shown& showing) const;
  void ClockRead(std::int32_t second, std::uint64_t generation);

 private:
  TimePoint start_;
  Clock::duration refresh_;
  bool blinking_ = true;

  bool publishedOnce_ = false;
  Shown published_{};
  TimePoint lastPublish_{};

  bool waitedSincePoll_ = true;
  int quickPolls_ = 0;                   // how many polls read at once still
  std::optional<TimePoint> quietSince_;  // since when the mouse polls have rested
  MouseState lastMouse_{-1, -1, -1};
  std::uint64_t lastMouseGeneration_ = 0;
  std::int32_t lastSecond_ = -1;
  std::uint64_t lastClockGeneration_ = 0;
};

}  // namespace ri3
