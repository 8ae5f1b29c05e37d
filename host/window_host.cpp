#include "host/window_host.hpp"

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <string>
#include <utility>

#include "core/display.hpp"
#include "core/errors.hpp"

namespace ri3 {

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

// The last stretch of a wait is polled: the thread is running when the deadline comes, so the wait ends on
// time to the microsecond even when the scheduler is slow to wake a sleeper.
constexpr Clock::duration kSpinStretch = 500us;

struct LocalClock {
  std::int32_t secondsSinceMidnight;
  Clock::duration untilNextSecond;
};

LocalClock ReadLocalClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto next = std::chrono::system_clock::from_time_t(t) + 1s;
  return {local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec,
          std::chrono::duration_cast<Clock::duration>(next - now)};
}

// The local time of day in microseconds since midnight.
std::uint64_t LocalClockMicros() {
  const LocalClock clock = ReadLocalClock();
  const auto intoSecond = 1s - std::chrono::duration_cast<std::chrono::microseconds>(clock.untilNextSecond);
  return static_cast<std::uint64_t>(clock.secondsSinceMidnight) * 1'000'000 +
         static_cast<std::uint64_t>(std::clamp<std::int64_t>(intoSecond.count(), 0, 999'999));
}

}  // namespace

WindowHost::WindowHost(HostConfig config, const WindowSettings& settings, const MakeView& makeView)
    : HostBase(std::move(config)),
      settings_(settings),
      start_(Clock::now()),
      startClock_(LocalClockMicros()),
      pacing_(start_, 16ms),
      animation_(settings.gifScale, AnimationRecorder::Ending::kAnnounce) {
  if (settings_.capturesDir.empty()) {
    try {
      settings_.capturesDir = std::filesystem::current_path();
    } catch (const std::filesystem::filesystem_error&) {
      // A starting folder removed since has no name: the captures then fail, and say so.
    }
  }
  view_ = makeView(*this);
  // A finished F9 animation is told of in the window, as a screenshot is.
  animation_.OnAnnounce([this](const std::string& line) {
    notices_.Notice(line, Clock::now());
    view_->Wake();
  });
  // Waits end on time only if the kernel does not round sleeps up by its default 50 us slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  thread_ = std::thread([this] {
    // No exception leaves this thread: a window that fails ends the run as a closed one does, its files
    // written.
    const auto report = [](const char* what) {
      try {
        throw;
      } catch (const std::exception& e) {
        ReportLine(std::string(what) + e.what());
      } catch (...) {
        ReportLine(std::string(what) + "unknown failure");
      }
    };
    int refreshHz = 0;
    try {
      refreshHz = view_->Open();
    } catch (...) {
      report("the window cannot open: ");
    }
    // Given up on: the run is ending without this window, and the host is left as it is.
    if (!OpenDone(refreshHz)) return;
    try {
      if (refreshHz > 0) view_->Run();
    } catch (...) {
      report("the window failed: ");
      handOver_.Quit();
    }
    view_->Close();
  });
  // A display server that takes the connection and never answers would hold the start for ever.
  {
    std::unique_lock lock(openingMutex_);
    if (!openingChanged_.wait_for(lock, kConnectTime, [&] { return opening_ != Opening::kConnecting; }) ||
        !openingChanged_.wait_for(lock, kShowTime, [&] { return opening_ == Opening::kOpened; })) {
      opening_ = Opening::kGivenUp;
      unanswered_ = true;
      thread_.detach();
      return;
    }
  }
  opened_ = refreshHz_ > 0;
  if (opened_) pacing_.SetRefresh(std::chrono::duration_cast<Clock::duration>(1s) / refreshHz_);
}

bool WindowHost::DisplayAnswered() {
  {
    std::lock_guard lock(openingMutex_);
    if (opening_ == Opening::kGivenUp) return false;
    opening_ = Opening::kConnected;
  }
  openingChanged_.notify_all();
  return true;
}

bool WindowHost::OpenDone(int refreshHz) {
  {
    std::lock_guard lock(openingMutex_);
    if (opening_ == Opening::kGivenUp) return false;
    opening_ = Opening::kOpened;
    refreshHz_ = refreshHz;
  }
  openingChanged_.notify_all();
  return true;
}

WindowHost::~WindowHost() {
  handOver_.Stop();
  view_->Wake();
  if (!handOver_.connectionLost()) {
    if (thread_.joinable()) thread_.join();
    return;
  }
  // The window thread lost its display and is parked, holding Xlib's lock on the connection: it never comes
  // back, and the libraries' own clean-up at exit (libGLX's, say) would wait for that lock for ever. The
  // process ends at once instead, with its status, once the program's output is flushed.
  thread_.detach();
  EndWithoutLibraryCleanUp();
}

void EndWithoutLibraryCleanUp() {
  on_exit(
      [](int status, void*) {
        std::fflush(nullptr);
        _exit(status);
      },
      nullptr);
}

void WindowHost::Finish() {
  // The run's last picture (the farewell, printed after the last wait) is shown before the recorders end,
  // so that every animation ends on it.
  if (!handOver_.quit()) ShowNow(false);
  // An F9 animation still running is written whatever became of the run's recordings; it reports its own
  // failure.
  try {
    HostBase::Finish();
  } catch (...) {
    animation_.Finish(Now(), startClock_);
    throw;
  }
  animation_.Finish(Now(), startClock_);
}

void WindowHost::PictureShown(const Display& frame, bool arrow, int x, int y) {
  const std::uint64_t now = Now();
  TellShown(frame, arrow, x, y, now);
  if (animation_.WantsPictures()) animation_.Shown(frame, arrow, x, y, now);
}

void WindowHost::AttachDisplay(const Display& display) {
  Host::AttachDisplay(display);
  Publish(Clock::now());
}

std::uint64_t WindowHost::Now() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
}

std::uint64_t WindowHost::generation() const {
  return display_ ? display_->generation() : 0;
}

void WindowHost::RequestStop(int signal) {
  HostBase::RequestStop(signal);
  handOver_.Quit();  // ends the game's rest at once
}

void WindowHost::CheckQuit() const {
  CheckStop();
  if (handOver_.quit()) throw QuitRequested{};
}

void WindowHost::Wait(std::uint32_t microseconds) {
  const auto deadline = Clock::now() + std::chrono::microseconds(microseconds);
  pacing_.Waited();
  CheckQuit();
  for (;;) {
    auto now = Clock::now();
    if (display_ && pacing_.PublishInWait(now, deadline, WhatToShow(now))) Publish(now);
    now = Clock::now();
    if (now >= deadline) return;
    const auto wake = display_ ? pacing_.WaitWake(now, deadline, WhatToShow(now)) : deadline;
    WaitUntil(wake);
    CheckQuit();
    if (wake == deadline) return;
  }
}

Pacing::MousePoll WindowHost::MousePoll(Clock::time_point now) {
  Pacing::MousePoll poll;
  poll.generation = generation();
  poll.scripted = scripted();
  if (scripted()) {
    poll.nothingNew = true;  // the script moves by time
    if (const auto due = ScriptDueSoon()) poll.scriptDue = start_ + std::chrono::microseconds(*due);
  } else {
    poll.nothingNew = handOver_.PointerUnchanged(now, pacing_.lastMouse());
    poll.releaseDue = handOver_.ReleaseDue();
  }
  return poll;
}

MouseState WindowHost::ReadMouse() {
  CheckQuit();
  PublishIfDue(Clock::now());
  auto now = Clock::now();
  if (const auto until = pacing_.MouseRest(now, MousePoll(now), WhatToShow(now))) {
    // A busy poll that would see nothing new: rest until something happens, so the loop does not spin a core.
    handOver_.SleepUntil(*until, !scripted());
    CheckQuit();
    now = Clock::now();
    PublishIfDue(now);
  }
  // At most one button change per read, and a press stays down for a while: every click is seen.
  const MouseState state = scripted() ? ReadScript() : handOver_.ReadPointer(now);
  NoteMouseRead(state);
  pacing_.MouseRead(state, generation());
  return state;
}

std::int32_t WindowHost::ReadTimeOfDay() {
  CheckQuit();
  PublishIfDue(Clock::now());
  LocalClock clock = ReadLocalClock();
  const auto now = Clock::now();
  if (const auto until = pacing_.ClockRest(
          now, {clock.secondsSinceMidnight, clock.untilNextSecond, generation()}, WhatToShow(now))) {
    // Polling for the next second: rest until it comes.
    handOver_.SleepUntil(*until, false);
    CheckQuit();
    PublishIfDue(Clock::now());
    clock = ReadLocalClock();
  }
  pacing_.ClockRead(clock.secondsSinceMidnight, generation());
  return clock.secondsSinceMidnight;
}

void WindowHost::WaitUntil(Clock::time_point deadline) {
  if (handOver_.SleepUntilQuit(deadline - kSpinStretch)) return;
  while (Clock::now() < deadline) {
  }
}

Shown WindowHost::WhatToShow(Clock::time_point now) const {
  Shown s;
  if (!display_) return s;
  s.generation = display_->generation();
  s.graphics = display_->mode() == DisplayMode::Graphics;
  if (s.graphics) {
    s.arrow = CursorVisible();
    if (s.arrow && scripted()) {
      // The script's pointer; the real one the window's thread keeps itself.
      const MouseState& last = pacing_.lastMouse();
      s.arrowX = last.x >= 0 ? last.x : static_cast<std::int16_t>(kScreenWidth / 2);
      s.arrowY = last.y >= 0 ? last.y : static_cast<std::int16_t>(kScreenHeight / 2);
    }
  } else {
    s.textCursor = pacing_.CursorOn(now);
  }
  return s;
}

Clock::time_point WindowHost::NextFrameAt(Clock::time_point now) const {
  return display_ ? pacing_.NextFrameAt(now, WhatToShow(now)) : Pacing::kNever;
}

void WindowHost::PublishIfDue(Clock::time_point now) {
  if (NextFrameAt(now) <= now) Publish(now);
}

void WindowHost::Publish(Clock::time_point now) {
  if (!display_) return;
  const Shown s = WhatToShow(now);
  const auto begin = Clock::now();
  if (back_)
    *back_ = *display_;
  else
    back_ = std::make_shared<Display>(*display_);
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
  handOver_.HandOver(back_, {s.textCursor, s.arrow, s.arrowX, s.arrowY}, micros);
  view_->Wake();
  pacing_.Published(now, s);
}

void WindowHost::HoldStopMessage() {
  notices_.Hint(true);
  view_->Wake();
  struct HintOff {
    WindowHost& host;
    ~HintOff() {
      host.notices_.Hint(false);
      host.view_->Wake();
    }
  } hintOff{*this};
  const auto until = Clock::now() + kStopMessageTime;
  const std::uint64_t seen = handOver_.dismissals();
  for (;;) {
    if (handOver_.quit() || handOver_.dismissals() != seen) return;
    const auto now = Clock::now();
    if (now >= until) return;
    PublishIfDue(now);  // the message, with its blinking cursor
    handOver_.SleepUntilDismissed(std::min(until, NextFrameAt(Clock::now())), seen);
  }
}

void WindowHost::ShowNow(bool present) {
  Publish(Clock::now());
  const std::uint64_t serial = handOver_.AskForNow(present);
  view_->Wake();
  handOver_.AwaitShown(serial, present);
}

}  // namespace ri3
