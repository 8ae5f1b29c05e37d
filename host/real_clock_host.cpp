#include "host/real_clock_host.hpp"

#include <algorithm>
#include <utility>

namespace ri3 {

namespace {

using namespace std::chrono_literals;

struct TimeOfDay {
  std::int32_t second;
  Pacing::Clock::duration untilNextSecond;
};

// The time of day `micros` microseconds since midnight (a run may go on past midnight).
TimeOfDay TimeOfDayAt(std::uint64_t micros) {
  return {static_cast<std::int32_t>(micros / 1'000'000 % 86'400),
          std::chrono::microseconds(1'000'000 - micros % 1'000'000)};
}

}  // namespace

RealClockHost::RealClockHost(HostConfig config, const Timing& timing)
    : HostBase(std::move(config)),
      start_(timing.start),
      pacing_(timing.start, timing.refresh),
      startClock_(timing.startClockMicros),
      maxCatchUp_(timing.maxCatchUp),
      arrowFollowsPointer_(timing.arrowFollowsPointer) {}

// --- the clock and the pause ---

RealClockHost::TimePoint RealClockHost::ProgramAtLocked(TimePoint real) const {
  return real - pausedFor_;
}

RealClockHost::TimePoint RealClockHost::ProgramNow() const {
  const std::lock_guard lock(inputMutex_);
  return ProgramAtLocked(pausedSince_ ? *pausedSince_ : RealNow());
}

RealClockHost::TimePoint RealClockHost::RealAt(TimePoint at) const {
  if (at == Pacing::kNever) return at;
  const std::lock_guard lock(inputMutex_);
  return at + pausedFor_ + (pausedSince_ ? RealNow() - *pausedSince_ : Clock::duration::zero());
}

std::uint64_t RealClockHost::MicrosAt(TimePoint at) const {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(at - start_).count();
  return static_cast<std::uint64_t>(std::max<std::int64_t>(micros, 0));
}

std::uint64_t RealClockHost::ScriptTime(TimePoint now) const {
  return std::min(MicrosAt(now), scriptNow_ + kReadCostMicros);
}

std::uint64_t RealClockHost::Now() const {
  return MicrosAt(ProgramNow());
}

bool RealClockHost::paused() const {
  const std::lock_guard lock(inputMutex_);
  return pausedSince_.has_value();
}

void RealClockHost::SetPaused(bool paused) {
  if (paused == this->paused()) return;
  // Both lines at the program time the pause stands still at: the end's before the clock goes on.
  if (!paused) Trace("pause", "off");
  {
    const std::lock_guard lock(inputMutex_);
    if (paused == pausedSince_.has_value()) return;
    const TimePoint real = RealNow();
    if (paused) {
      pausedSince_ = real;
    } else {
      pausedFor_ += real - *pausedSince_;
      pausedSince_.reset();
      // What is held now is what the game finds; what was clicked and let go meanwhile it never learns of.
      buttons_.Set(held_, ProgramAtLocked(real));
    }
  }
  if (paused) Trace("pause", "on");
  PauseChanged(paused);
}

void RealClockHost::HoldWhilePaused() {
  while (paused()) {
    RestUntil(RealNow() + kPausedRest, true, false);
    CheckQuit();
  }
}

void RealClockHost::RestUntilProgram(TimePoint until, bool wakeOnInput, bool exact) {
  if (!paused()) RestUntil(RealAt(until), wakeOnInput, exact);
  HoldWhilePaused();
  scriptNow_ = MicrosAt(ProgramNow());
}

// --- the pointer ---

void RealClockHost::PointerInput(std::int16_t x, std::int16_t y, std::int16_t held, TimePoint at) {
  const std::lock_guard lock(inputMutex_);
  pointerX_ = std::clamp<std::int16_t>(x, 0, kScreenWidth - 1);
  pointerY_ = std::clamp<std::int16_t>(y, 0, kScreenHeight - 1);
  held_ = static_cast<std::int16_t>(held & 7);
  arrowWhereScriptLeft_ = false;
  if (!pausedSince_) buttons_.Set(held_, ProgramAtLocked(at));
}

void RealClockHost::HandMouseToPlayer(TimePoint now) {
  StopScript();
  const MouseState left = mouse_;  // what the script's last read gave
  {
    const std::lock_guard lock(inputMutex_);
    pointerX_ = left.x;
    pointerY_ = left.y;
    arrowWhereScriptLeft_ = true;
    // What the player clicked while the script played was never theirs to give: only what they hold now.
    buttons_ = ButtonQueue();
    buttons_.Set(held_, now);
  }
  Trace("input", "the player's");
  ScriptEnded(left.x, left.y);
}

MouseState RealClockHost::ReadPointer(TimePoint now) {
  const std::lock_guard lock(inputMutex_);
  return {buttons_.Read(now), pointerX_, pointerY_};
}

Pacing::MousePoll RealClockHost::MousePoll(TimePoint now) const {
  Pacing::MousePoll poll;
  poll.generation = generation();
  poll.scripted = scripted();
  if (scripted()) {
    poll.nothingNew = true;  // the script moves by time
    if (const auto due = ScriptDueSoon(scriptNow_)) poll.scriptDue = start_ + std::chrono::microseconds(*due);
    return poll;
  }
  const MouseState& last = pacing_.lastMouse();
  const std::lock_guard lock(inputMutex_);
  poll.nothingNew = buttons_.pending()
                        ? buttons_.HeldBack(now)
                        : last.buttons == buttons_.buttons() && last.x == pointerX_ && last.y == pointerY_;
  if (buttons_.pending()) poll.releaseDue = buttons_.ReleaseDue();
  return poll;
}

// --- what the game calls ---

void RealClockHost::AttachDisplay(const Display& display) {
  Host::AttachDisplay(display);
  Publish(ProgramNow());
}

void RealClockHost::Wait(std::uint32_t microseconds) {
  CheckQuit();
  HoldWhilePaused();
  pacing_.Waited();
  TimePoint now = ProgramNow();
  // Counted from when the last wait should have ended when that one ended late: late ends do not add up.
  const TimePoint deadline = now - lateness_ + std::chrono::microseconds(microseconds);
  for (;;) {
    if (display_ && pacing_.PublishInWait(now, deadline, WhatToShow(now))) Publish(now);
    now = ProgramNow();
    if (now >= deadline) break;
    const TimePoint wake = display_ ? pacing_.WaitWake(now, deadline, WhatToShow(now)) : deadline;
    RestUntilProgram(wake, false, wake == deadline);
    CheckQuit();
    now = ProgramNow();
  }
  lateness_ = std::min(now - deadline, maxCatchUp_);
}

MouseState RealClockHost::ReadMouse() {
  CheckQuit();
  HoldWhilePaused();
  PublishIfDue(ProgramNow());
  TimePoint now = ProgramNow();
  if (scripted() && ScriptTime(now) >= script_.EndsAt()) HandMouseToPlayer(now);
  if (const auto until = pacing_.MouseRest(now, MousePoll(now), WhatToShow(now))) {
    // A busy poll that would see nothing new: rest until something happens, so the loop does not spin.
    RestUntilProgram(*until, !scripted(), false);
    CheckQuit();
    now = ProgramNow();
    PublishIfDue(now);
    lateness_ = {};  // the game waited here: its next wait starts afresh
  }
  // At most one button change per read, and a press stays down for a while: every click is seen.
  scriptNow_ = ScriptTime(now);
  const MouseState state = scripted() ? ReadScript(scriptNow_) : ReadPointer(now);
  NoteMouseRead(state);
  pacing_.MouseRead(state, generation());
  return state;
}

std::int32_t RealClockHost::ReadTimeOfDay() {
  CheckQuit();
  HoldWhilePaused();
  PublishIfDue(ProgramNow());
  TimePoint now = ProgramNow();
  // On program time, as a replay of the run's recording reads it: a pause does not move it on.
  TimeOfDay clock = TimeOfDayAt(startClock_ + MicrosAt(now));
  if (const auto until =
          pacing_.ClockRest(now, {clock.second, clock.untilNextSecond, generation()}, WhatToShow(now))) {
    // Polling for the next second: rest until it comes.
    RestUntilProgram(*until, false, false);
    CheckQuit();
    now = ProgramNow();
    PublishIfDue(now);
    clock = TimeOfDayAt(startClock_ + MicrosAt(now));
    lateness_ = {};
  }
  pacing_.ClockRead(clock.second, generation());
  return clock.second;
}

// --- pictures ---

std::uint64_t RealClockHost::generation() const {
  return display_ ? display_->generation() : 0;
}

Shown RealClockHost::WhatToShow(TimePoint now) const {
  Shown s;
  if (!display_) return s;
  s.generation = display_->generation();
  s.graphics = display_->mode() == DisplayMode::Graphics;
  if (!s.graphics) {
    s.textCursor = pacing_.CursorOn(now);
    return s;
  }
  s.arrow = CursorVisible();
  if (!s.arrow) return s;
  const MouseState& last = pacing_.lastMouse();
  if (scripted() && last.x >= 0) {
    s.arrowX = last.x;  // the script's pointer, where the last read put it
    s.arrowY = last.y;
  } else {
    const std::lock_guard lock(inputMutex_);
    if (scripted() || !arrowFollowsPointer_ || arrowWhereScriptLeft_) {
      s.arrowX = pointerX_;
      s.arrowY = pointerY_;
    }
  }
  return s;
}

RealClockHost::TimePoint RealClockHost::NextFrameAt(TimePoint now) const {
  return display_ ? pacing_.NextFrameAt(now, WhatToShow(now)) : Pacing::kNever;
}

void RealClockHost::PublishIfDue(TimePoint now) {
  if (NextFrameAt(now) <= now) Publish(now);
}

void RealClockHost::Publish(TimePoint now) {
  if (!display_) return;
  const Shown s = WhatToShow(now);
  SendPicture(now, s);
  pacing_.Published(now, s);
}

}  // namespace ri3
