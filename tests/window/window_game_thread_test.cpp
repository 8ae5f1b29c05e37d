// The window host's game thread without SDL or a display: a window of the test's own stands in for the SDL
// one, on the thread the host starts for it, and feeds the pointer through the hand-over as the SDL window
// does.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "host/window_host.hpp"
#include "later.hpp"

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;
using test::Later;

struct ViewLog {
  std::atomic<int> opened{0}, closed{0};
  std::atomic<int> pictures{0};  // taken from the hand-over
  std::atomic<int> cursorChanges{0};
};

class FakeView final : public WindowView {
 public:
  FakeView(WindowHost& host, int refreshHz, ViewLog& log) : host_(host), hz_(refreshHz), log_(log) {}
  int Open() override {
    ++log_.opened;
    return hz_;
  }
  void Run() override {
    WindowHandOver& handOver = host_.handOver();
    auto frame = std::make_shared<Display>();
    bool cursor = false;
    std::unique_lock lock(mutex_);
    while (!handOver.stopping()) {
      lock.unlock();
      WindowHandOver::Latest latest;
      if (handOver.Take(frame, latest)) {
        ++log_.pictures;
        if (latest.overlay.textCursor != cursor) ++log_.cursorChanges;
        cursor = latest.overlay.textCursor;
        handOver.Uploaded(latest.serial, 0);
        handOver.Presented(latest.serial);
      }
      lock.lock();
      wake_.wait(lock, [&] { return woken_ || handOver.stopping(); });
      woken_ = false;
    }
  }
  void Close() override { ++log_.closed; }
  void Wake() override {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
    }
    wake_.notify_all();
  }

 private:
  WindowHost& host_;
  int hz_;
  ViewLog& log_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

struct Window {
  ViewLog log;
  std::unique_ptr<WindowHost> host;
  Display display;
  explicit Window(int refreshHz = 60, HostConfig config = {}, WindowSettings settings = {}) {
    host = std::make_unique<WindowHost>(std::move(config), settings, [&](WindowHost& h) {
      return std::make_unique<FakeView>(h, refreshHz, log);
    });
  }
  void Attach() {
    host->AttachDisplay(display);
    display.EnterGraphicsMode();
  }
  // The pointer as the SDL window reports it, from the window's side.
  void Pointer(int x, int y, std::int16_t bit = 0, bool down = false) {
    host->PointerEvent({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}, bit, down, bit != 0,
                       Clock::now());
  }
};

TEST(WindowGameThread, TheWindowOpensAndClosesOnItsOwnThreadAndOneThatCannotOpenMakesNoHost) {
  {
    Window w;
    EXPECT_TRUE(w.host->opened());
    EXPECT_EQ(w.log.opened, 1);
    w.host.reset();
    EXPECT_EQ(w.log.closed, 1);
  }
  {
    Window w(0);
    EXPECT_FALSE(w.host->opened());
    w.host.reset();
    EXPECT_EQ(w.log.closed, 1);
  }
}

TEST(WindowGameThread, APictureIsHandedOverWhenTheScreenChangesAndOnlyThen) {
  Window w;
  w.Attach();
  const std::uint64_t first = w.host->handOver().AskForNow(false);
  w.host->Wait(40'000);
  const std::uint64_t entered = w.host->handOver().AskForNow(false);
  EXPECT_EQ(entered, first + 1) << "the graphics mode, handed over in the wait";
  w.host->Wait(40'000);
  EXPECT_EQ(w.host->handOver().AskForNow(false), entered) << "nothing changed";
  w.display.SetPixel(1, 1, 15);
  w.host->ReadMouse();
  EXPECT_EQ(w.host->handOver().AskForNow(false), entered + 1) << "a poll hands over what it finds drawn";
}

TEST(WindowGameThread, AWaitingBoardSleepsUntilAClickAndReadsItWhereItWasMade) {
  Window w;
  w.Attach();
  w.host->MouseShow();
  w.Pointer(100, 100);
  std::atomic<int> reads{0};
  MouseState press{}, where{};
  {
    // A second of stillness, then a quick click and a move away just after.
    const Later click(1s, [&] {
      w.Pointer(200, 150, 1, true);
      w.Pointer(200, 150, 1, false);
      std::this_thread::sleep_for(30ms);
      w.Pointer(400, 400);
    });
    do {
      press = w.host->ReadMouse();
      ++reads;
    } while (press.buttons == 0);
    w.host->ReadMouse();  // the hot-spot reads
    where = w.host->ReadMouse();
  }
  EXPECT_EQ(press.buttons, 1);
  EXPECT_EQ(where.x, 200);
  EXPECT_EQ(where.y, 150);
  // Short rests for a settle, then one rest that only the click ends (a poll every 20 ms would make 50).
  EXPECT_LE(reads, 25);
  // The release, held for a while after the press was read; then the move.
  MouseState after;
  do after = w.host->ReadMouse();
  while (after.buttons != 0);
  EXPECT_EQ(w.host->ReadMouse().x, 400);
}

TEST(WindowGameThread, AQuitEndsARestingPollAWaitAndAHeldMessage) {
  {
    Window w;
    w.Attach();
    w.host->ReadMouse();
    const Later quit(300ms, [&] { w.host->handOver().Quit(); });
    EXPECT_THROW(for (;;) w.host->ReadMouse(), QuitRequested);
  }
  {
    Window w;
    w.Attach();
    const Later quit(100ms, [&] { w.host->handOver().Quit(); });
    const auto begin = Clock::now();
    EXPECT_THROW(for (;;) w.host->Wait(60'000), QuitRequested);
    EXPECT_THROW(w.host->ReadMouse(), QuitRequested);
    EXPECT_LT(Clock::now() - begin, 20s);
  }
  {
    Window w;
    w.host->AttachDisplay(w.display);
    w.display.EnterTextMode();
    const Later quit(100ms, [&] { w.host->handOver().Quit(); });
    const auto begin = Clock::now();
    w.host->HoldStopMessage(HostBase::Held::kUntilClosed);
    EXPECT_LT(Clock::now() - begin, 20s);
  }
}

TEST(WindowGameThread, AStopMessageBlinksItsCursorUntilAClick) {
  Window w;
  w.host->AttachDisplay(w.display);
  w.display.EnterTextMode();
  w.display.PrintLine("Files missing.");
  const auto begin = Clock::now();
  {
    const Later click(700ms, [&] { w.Pointer(5, 5, 1, true); });
    w.host->HoldStopMessage(HostBase::Held::kAWhile);
  }
  EXPECT_GE(Clock::now() - begin, 700ms);
  EXPECT_LT(Clock::now() - begin, WindowSettings{}.farewellTime);
  // Blinks at 267 and 534 ms; the window took at least one of them.
  EXPECT_GE(w.log.cursorChanges, 1);
}

TEST(WindowGameThread, PHoldsTheGameAndSaysSoButClosesAMessageThatWaitsForAKey) {
  Window w;
  w.Attach();
  w.host->ReadMouse();
  ASSERT_TRUE(w.host->TogglePause());
  EXPECT_TRUE(w.host->paused());
  EXPECT_TRUE(w.host->notices().Now(Clock::now()).paused);
  const std::uint64_t pausedAt = w.host->Now();
  const auto begin = Clock::now();
  {
    const Later goOn(300ms, [&] { EXPECT_TRUE(w.host->TogglePause()); });
    w.host->ReadMouse();
  }
  EXPECT_GE(Clock::now() - begin, 300ms) << "the read waited for the pause to end";
  EXPECT_LT(Clock::now() - begin, 10s) << "and went on when it did";
  EXPECT_LT(w.host->Now() - pausedAt, 100'000u) << "the pause is not program time";
  EXPECT_FALSE(w.host->notices().Now(Clock::now()).paused);

  w.display.EnterTextMode();
  {
    const Later key(100ms, [&] {
      EXPECT_FALSE(w.host->TogglePause()) << "the key closes the message";
      w.host->handOver().Dismiss();  // as the SDL window does with a key that has no job of its own
    });
    w.host->HoldStopMessage(HostBase::Held::kAWhile);
  }
  EXPECT_FALSE(w.host->paused());
  EXPECT_TRUE(w.host->TogglePause()) << "once the message is gone, P pauses again";
}

// The farewell goes after its time; what tells of a failure stays, however long, until it is closed.
TEST(WindowGameThread, TheFarewellGoesAfterItsTimeAndAnErrorStaysUntilClosed) {
  WindowSettings settings;
  settings.farewellTime = 300ms;
  for (const auto held : {HostBase::Held::kAWhile, HostBase::Held::kUntilClosed}) {
    Window w(60, {}, settings);
    w.host->AttachDisplay(w.display);
    w.display.EnterTextMode();
    const auto begin = Clock::now();
    Clock::duration took{};
    {
      const Later click(1500ms, [&] { w.Pointer(5, 5, 1, true); });
      w.host->HoldStopMessage(held);
      took = Clock::now() - begin;
    }
    if (held == HostBase::Held::kAWhile) {
      EXPECT_GE(took, 300ms);
      EXPECT_LT(took, 1200ms);
    } else {
      EXPECT_GE(took, 1500ms);
    }
  }
}

}  // namespace
}  // namespace ri3
