#pragma once
// The hosts on a real clock (the window, the page): the one place that says how they read the mouse and the
// time of day, what a picture of the screen shows, how their polls rest and their waits keep time
// (host/pacing.hpp), what the recorders are told of, and the pause. A host on a real clock supplies only what
// differs: its clock, how it rests until a time or an input, where a picture goes, and the real pointer,
// which it tells here from wherever that comes from.
//
// Program time is real time less the time spent paused. While paused it stands still: the game rests in the
// host call it is in (or makes next), no click made meanwhile ever reaches it, and the time of day it reads,
// its recordings and its animations, all on program time, do not count the pause.
//
// An input script plays the mouse until it is used up (host/host_base.hpp); then the player takes over, from
// where the script left the pointer: the arrow stays there until the player's first move, the real pointer,
// keys and pads play from then on, the recording goes on with what they do, and the host says so.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/display.hpp"
#include "host/button_queue.hpp"
#include "host/host_base.hpp"
#include "host/pacing.hpp"
#include "host/shown.hpp"

namespace ri3 {

class RealClockHost : public HostBase {
 public:
  using Clock = Pacing::Clock;
  using TimePoint = Pacing::TimePoint;

  // While paused the game's thread looks this often whether the pause has ended; a host whose rests end when
  // the pause does (the window's) goes on at once.
  static constexpr Clock::duration kPausedRest = std::chrono::milliseconds(100);

  struct Timing {
    TimePoint start;                     // the real clock when the run began
    std::uint64_t startClockMicros = 0;  // the local time of day then, in microseconds since midnight
    Clock::duration refresh{};           // the least time between two pictures (zero: the host paces them)
    // A wait that ends late is made up for by the next one, up to this much (zero: waits end on time).
    Clock::duration maxCatchUp{};
    // The host draws the real pointer's arrow where the pointer is now, without a picture from the game (the
    // window's thread does); else each picture has the arrow where the pointer was.
    bool arrowFollowsPointer = false;
  };

  void AttachDisplay(const Display& display) override;
  std::int32_t ReadTimeOfDay() final;
  void Wait(std::uint32_t microseconds) final;
  MouseState ReadMouse() final;
  std::uint64_t Now() const final;
  std::uint64_t StartClockMicros() const final { return startClock_; }

  // Any thread: program time stands still from now on, until the pause is lifted. Traced as "pause on" and
  // "pause off", at the program time it stands still at.
  void SetPaused(bool paused);
  bool paused() const;

  // Any thread: the real pointer is at (x, y) with `held` buttons held (bit 0 left, 1 right, 2 middle), as at
  // the real clock's `at`. While paused only where it is counts; the buttons held when the pause ends are
  // what the next read sees, the clicks in between are not.
  void PointerInput(std::int16_t x, std::int16_t y, std::int16_t held, TimePoint at);

 protected:
  RealClockHost(HostConfig config, const Timing& timing);

  // --- what a host on a real clock supplies ---
  virtual TimePoint RealNow() const = 0;
  // Rests until the real clock's `until` (Pacing::kNever: until something else ends it), or sooner on new
  // input when `wakeOnInput`, or on a quit. `exact`: a wait's deadline, which the rest ends at to the
  // microsecond; other rests may end a little late. Returning early is harmless: the caller looks again.
  virtual void RestUntil(TimePoint until, bool wakeOnInput, bool exact) = 0;
  // A picture of the screen, as `shown` describes it, goes out at program time `now`.
  virtual void SendPicture(TimePoint now, const Shown& shown) = 0;
  // Throws to end the run (a quit, a stop asked for); called at every host call and after every rest.
  virtual void CheckQuit() const = 0;
  // Any thread: the pause has just begun or ended. A host ends the rest in progress, so that the game's
  // thread goes on as soon as the pause ends.
  virtual void PauseChanged(bool /*paused*/) {}
  // The input script is used up: the player has the mouse from now on, from (x, y), where the script left
  // the pointer. A host tells the player so.
  virtual void ScriptEnded(std::int16_t /*x*/, std::int16_t /*y*/) {}

  // --- for the host's own use ---
  // The program clock: the real one less the time paused, standing still while paused.
  TimePoint ProgramNow() const;
  // The real clock's time at program time `at` (Pacing::kNever stays so); while paused, as if the pause
  // ended now.
  TimePoint RealAt(TimePoint at) const;
  Shown WhatToShow(TimePoint now) const;
  // A picture goes out now, or only when the pacing says one is due.
  void Publish(TimePoint now);
  void PublishIfDue(TimePoint now);
  // When the next picture is due (Pacing::kNever: none until something changes).
  TimePoint NextFrameAt(TimePoint now) const;
  std::uint64_t generation() const;

  const TimePoint start_;
  Pacing pacing_;

 private:
  // Rests until program time `until` as RestUntil does, and while paused until the pause ends.
  void RestUntilProgram(TimePoint until, bool wakeOnInput, bool exact);
  void HoldWhilePaused();
  // The script is used up: the mouse is the player's, the pointer where the script left it.
  void HandMouseToPlayer(TimePoint now);
  Pacing::MousePoll MousePoll(TimePoint now) const;
  MouseState ReadPointer(TimePoint now);
  // Program time `at` in microseconds since the run began.
  std::uint64_t MicrosAt(TimePoint at) const;
  // The script's time for a read at program time `now` (scriptNow_ below).
  std::uint64_t ScriptTime(TimePoint now) const;
  // Under inputMutex_.
  TimePoint ProgramAtLocked(TimePoint real) const;

  const std::uint64_t startClock_;
  const Clock::duration maxCatchUp_;
  const bool arrowFollowsPointer_;
  Clock::duration lateness_{};  // how late the last wait ended, in program time
  // The program time (microseconds since the run began) a script plays at: where the game's last rest ended,
  // and a read's cost more for each read since. What the game does between two rests takes the script no
  // more time than it takes the headless host's clock: a stall in between (a starved core, the browser's own
  // work) cannot bring the script's next line to a read that follows at once, such as a hot spot's after the
  // press it tests.
  std::uint64_t scriptNow_ = 0;

  // What other threads (the window's, the signal watcher's) or the page tell, and the pause.
  mutable std::mutex inputMutex_;
  std::int16_t pointerX_ = kScreenWidth / 2, pointerY_ = kScreenHeight / 2;
  std::int16_t held_ = 0;                 // the buttons held now, also while paused
  bool arrowWhereScriptLeft_ = false;     // from the script's end until the player's first input
  ButtonQueue buttons_;                   // every click seen, on program time
  Clock::duration pausedFor_{};           // the pauses that have ended, in all
  std::optional<TimePoint> pausedSince_;  // the real clock when the pause in progress began
};

}  // namespace ri3
