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
#include "core/translations.hpp"

namespace ri3 {

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

// The last stretch of a wait that is polled rather than slept (WindowHost::RestUntil).
constexpr Clock::duration kPolledStretch = 150us;


// The local time of day in microseconds since midnight.
std::uint64_t LocalClockMicros() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto intoSecond =
      std::chrono::duration_cast<std::chrono::microseconds>(now - std::chrono::system_clock::from_time_t(t));
  return static_cast<std::uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1'000'000 +
         static_cast<std::uint64_t>(std::clamp<std::int64_t>(intoSecond.count(), 0, 999'999));
}

}  // namespace

WindowHost::WindowHost(HostConfig config, const WindowSettings& settings, const MakeView& makeView)
    : RealClockHost(std::move(config), {.start = Clock::now(),
                                        .startClockMicros = LocalClockMicros(),
                                        .refresh = 16ms,
                                        .maxCatchUp = Clock::duration::zero(),
                                        .arrowFollowsPointer = true}),
      settings_(settings),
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
        ReportLine(std::string(what) + std::string(Tr("unknown failure")));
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
    animation_.Finish(Now(), StartClockMicros());
    throw;
  }
  animation_.Finish(Now(), StartClockMicros());
}

void WindowHost::PictureShown(const Display& frame, bool arrow, int x, int y) {
  const std::uint64_t now = Now();
  TellShown(frame, arrow, x, y, now);
  if (animation_.WantsPictures()) animation_.Shown(frame, arrow, x, y, now);
}

void WindowHost::PointerEvent(ScreenPoint at, std::int16_t bit, bool down, bool button,
                              Clock::time_point now) {
  if (button) held_ = static_cast<std::int16_t>(down ? held_ | bit : held_ & ~bit);
  PointerInput(at.x, at.y, held_, now);
  handOver_.Input(button && down);
}

bool WindowHost::TogglePause() {
  if (holding_) return false;
  SetPaused(!paused());
  return true;
}

void WindowHost::PauseChanged(bool paused) {
  notices_.Paused(paused);
  handOver_.Wake();  // the game's thread goes on at once
  view_->Wake();
}

void WindowHost::ScriptEnded(std::int16_t /*x*/, std::int16_t /*y*/) {
  // The window's thread has the script's pointer from the pictures: the arrow is drawn there already.
  notices_.Notice(std::string(Tr(kScriptEndedNotice)), Clock::now());
  view_->Wake();
}

void WindowHost::RequestStop(int signal) {
  HostBase::RequestStop(signal);
  handOver_.Quit();  // ends the game's rest at once
}

void WindowHost::CheckQuit() const {
  CheckStop();
  if (handOver_.quit()) throw QuitRequested{};
}

void WindowHost::RestUntil(TimePoint until, bool wakeOnInput, bool exact) {
  if (!exact) {
    handOver_.SleepUntil(until, wakeOnInput);
    return;
  }
  // A wait's own deadline is slept to but for its last stretch, which is polled: a sleeper here wakes some
  // tens of microseconds late (its timer slack is at its least), and a scene that reads the mouse between its
  // waits (the shaded face) starts each wait afresh, so those would add up. The stretch is as short as that
  // lateness, not the half millisecond of every fade step it was.
  if (handOver_.SleepUntilQuit(until - kPolledStretch)) return;
  while (Clock::now() < until) {
  }
}

void WindowHost::SendPicture(TimePoint /*now*/, const Shown& s) {
  const auto begin = Clock::now();
  if (back_)
    *back_ = *display_;
  else
    back_ = std::make_shared<Display>(*display_);
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
  handOver_.HandOver(back_, {s.textCursor, s.arrow, s.arrowX, s.arrowY}, micros);
  view_->Wake();
}

void WindowHost::HoldStopMessage(Held held) {
  holding_ = true;
  notices_.Hint(true);
  view_->Wake();
  struct HintOff {
    WindowHost& host;
    ~HintOff() {
      host.notices_.Hint(false);
      host.holding_ = false;
      host.view_->Wake();
    }
  } hintOff{*this};
  const auto until = held == Held::kAWhile ? ProgramNow() + settings_.farewellTime : Clock::time_point::max();
  const std::uint64_t seen = handOver_.dismissals();
  for (;;) {
    if (handOver_.quit() || handOver_.dismissals() != seen) return;
    const auto now = ProgramNow();
    if (now >= until) return;
    PublishIfDue(now);  // the message, with its blinking cursor
    handOver_.SleepUntilDismissed(RealAt(std::min(until, NextFrameAt(ProgramNow()))), seen);
  }
}

void WindowHost::ShowNow(bool present) {
  Publish(ProgramNow());
  const std::uint64_t serial = handOver_.AskForNow(present);
  view_->Wake();
  handOver_.AwaitShown(serial, present);
}

}  // namespace ri3
