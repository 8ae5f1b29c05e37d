// The hosts on a real clock, on a fake one: a host of the test's own supplies the clock, the rests and where
// the pictures go, as the window and the page do, and what happens while the game rests (the pointer, the
// pause, a quit) comes at the real times the test gives.

#include "host/real_clock_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "record/input_script.hpp"

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = RealClockHost::Clock;
using TimePoint = RealClockHost::TimePoint;

// Far from the clock's epoch, as a real steady clock is.
const TimePoint kStart = TimePoint{} + 1000s;
// The run starts at 10:00:00.5.
constexpr std::uint64_t kStartClock = 36'000'500'000;
constexpr std::int32_t kStartSecond = 36'000;

struct Event {
  enum Kind { kPointer, kPause, kGoOn, kQuit };
  Clock::duration at;  // on the real clock, since the start
  Kind kind = kPointer;
  std::int16_t x = 320, y = 240, held = 0;
};

class FakeClockHost final : public RealClockHost {
 public:
  struct Rest {
    Clock::duration from, until;  // on the real clock, since the start; until: max() for none
    bool wakeOnInput, exact;
  };

  // arrowFollowsPointer: the window's way (its own thread draws the real pointer's arrow), else the page's.
  explicit FakeClockHost(std::vector<Event> events = {}, HostConfig config = {},
                         Clock::duration maxCatchUp = Clock::duration::zero(),
                         bool arrowFollowsPointer = false)
      : RealClockHost(std::move(config), {kStart, kStartClock, 16ms, maxCatchUp, arrowFollowsPointer}),
        events_(events.begin(), events.end()),
        screen_(std::make_unique<Display>()) {
    screen_->EnterGraphicsMode();
    AttachDisplay(*screen_);
  }

  // The game works for `d` between two calls to the host; what comes meanwhile happens.
  void Work(Clock::duration d) {
    const TimePoint end = now_ + d;
    while (!events_.empty() && kStart + events_.front().at <= end) {
      now_ = std::max(now_, kStart + events_.front().at);
      Happen();
    }
    now_ = end;
  }
  // Each rest with a time ends this much after it.
  void WakeLateBy(Clock::duration late) { late_ = late; }

  Clock::duration real() const { return now_ - kStart; }
  Display& screen() { return *screen_; }
  const std::vector<Rest>& rests() const { return rests_; }
  int pictures() const { return pictures_; }
  const Shown& lastShown() const { return lastShown_; }
  // Where each ScriptEnded put the player's pointer, and when (program time).
  struct Ending {
    std::int16_t x, y;
    std::uint64_t micros;
  };
  const std::vector<Ending>& endings() const { return endings_; }

 private:
  TimePoint RealNow() const override { return now_; }
  void RestUntil(TimePoint until, bool wakeOnInput, bool exact) override {
    rests_.push_back(
        {real(), until == Pacing::kNever ? Clock::duration::max() : until - kStart, wakeOnInput, exact});
    while (!events_.empty() && kStart + events_.front().at <= until) {
      now_ = std::max(now_, kStart + events_.front().at);
      const Event::Kind kind = events_.front().kind;
      Happen();
      // The window's rests: a quit ends every one, the pointer and the pause those that wait for input.
      if (kind == Event::kQuit || wakeOnInput) return;
    }
    if (until == Pacing::kNever) throw std::logic_error("a rest that nothing ends");
    now_ = std::max(now_, until) + late_;
  }
  void SendPicture(TimePoint /*now*/, const Shown& shown) override {
    ++pictures_;
    lastShown_ = shown;
  }
  void ScriptEnded(std::int16_t x, std::int16_t y) override { endings_.push_back({x, y, Now()}); }
  void CheckQuit() const override {
    if (quit_) throw QuitRequested{};
  }
  void Happen() {
    const Event e = events_.front();
    events_.pop_front();
    switch (e.kind) {
      case Event::kPointer:
        PointerInput(e.x, e.y, e.held, now_);
        break;
      case Event::kPause:
        SetPaused(true);
        break;
      case Event::kGoOn:
        SetPaused(false);
        break;
      case Event::kQuit:
        quit_ = true;
        break;
    }
  }

  TimePoint now_ = kStart;
  Clock::duration late_{};
  std::deque<Event> events_;
  std::vector<Rest> rests_;
  int pictures_ = 0;
  Shown lastShown_;
  std::vector<Ending> endings_;
  bool quit_ = false;
  std::unique_ptr<Display> screen_;
};

// What the recorders are told, and when.
struct TimesTold final : Recorder {
  void MouseRead(std::uint64_t micros, MouseState state) override { reads.push_back({micros, state}); }
  void SceneBegan(std::string_view /*scene*/, std::uint64_t micros) override { scenes.push_back(micros); }
  void Finish(std::uint64_t micros, std::uint64_t startClockMicros) override {
    finished = micros;
    startClock = startClockMicros;
  }
  struct Read {
    std::uint64_t micros;
    MouseState state;
  };
  std::vector<Read> reads;
  std::vector<std::uint64_t> scenes;
  std::uint64_t finished = 0, startClock = 0;
};

// A board as the game's boards are: polls for a press, then reads for where it was (the hot-spot tests);
// the answer is where those reads saw the pointer. The game works 50 us between two reads, and `stall`
// between the press and the first hot spot's read.
MouseState PressAndWhere(FakeClockHost& host, Clock::duration stall = 50us) {
  MouseState press;
  do {
    press = host.ReadMouse();
    host.Work(50us);
  } while (press.buttons == 0);
  host.Work(stall);
  host.ReadMouse();
  host.Work(50us);
  return host.ReadMouse();
}

TEST(RealClockHost, ProgramTimeAndTheTimeOfDayStandStillWhilePausedAndGoOnFromThere) {
  FakeClockHost host;
  host.Work(1s);
  EXPECT_EQ(host.Now(), 1'000'000u);
  EXPECT_EQ(host.ReadTimeOfDay(), kStartSecond + 1);  // 10:00:01.5
  host.SetPaused(true);
  EXPECT_TRUE(host.paused());
  host.Work(5s);
  EXPECT_EQ(host.Now(), 1'000'000u);
  host.SetPaused(true);  // pausing again changes nothing
  host.Work(1s);
  host.SetPaused(false);
  EXPECT_FALSE(host.paused());
  EXPECT_EQ(host.Now(), 1'000'000u);
  host.Work(600ms);
  EXPECT_EQ(host.Now(), 1'600'000u);
  EXPECT_EQ(host.ReadTimeOfDay(), kStartSecond + 2)
      << "10:00:02.1 on program time; the real clock is past :08";
  EXPECT_EQ(host.StartClockMicros(), kStartClock);
}

TEST(RealClockHost, AWaitAcrossAPauseLastsItsLengthInProgramTimeAndThePauseBesides) {
  FakeClockHost host({{20ms, Event::kPause}, {3s, Event::kGoOn}});
  host.Wait(50'000);
  EXPECT_EQ(host.Now(), 50'000u);
  EXPECT_EQ(host.real(), 3030ms) << "20 ms, the pause from 20 ms to 3 s, then the 30 ms left";
  // While paused the game's thread rests in short looks that input ends, never spinning.
  int paused = 0;
  for (const auto& rest : host.rests())
    if (rest.from >= 20ms && rest.from < 3s) {
      ++paused;
      EXPECT_TRUE(rest.wakeOnInput);
      EXPECT_EQ(rest.until - rest.from, RealClockHost::kPausedRest);
    }
  EXPECT_GE(paused, 25);
  EXPECT_LE(paused, 31);
  EXPECT_TRUE(host.rests().back().exact) << "the wait's end, kept to the microsecond";
}

TEST(RealClockHost, TheRecordersTimesLeaveThePauseOut) {
  // The pointer moves at 1 s and at 8 s; the pause lasts from 2 s to 7 s.
  FakeClockHost host({{1s, Event::kPointer, 100, 100},
                      {2s, Event::kPause},
                      {7s, Event::kGoOn},
                      {8s, Event::kPointer, 200, 200}});
  TimesTold told;
  host.Observe(told);
  host.SceneBegan("Board");
  MouseState read;
  do read = host.ReadMouse();
  while (read.x != 100);
  EXPECT_EQ(host.real(), 1s);
  do read = host.ReadMouse();
  while (read.x != 200);
  EXPECT_EQ(host.real(), 8s);
  host.SceneBegan("Next");
  host.Finish();
  ASSERT_GE(told.reads.size(), 2u);
  EXPECT_EQ(told.reads.front().micros, 0u);
  const auto moved =
      std::find_if(told.reads.begin(), told.reads.end(), [](const auto& r) { return r.state.x == 100; });
  ASSERT_NE(moved, told.reads.end());
  EXPECT_EQ(moved->micros, 1'000'000u);
  EXPECT_EQ(told.reads.back().state.x, 200);
  EXPECT_EQ(told.reads.back().micros, 3'000'000u) << "8 s on the real clock less the 5 s paused";
  EXPECT_EQ(told.scenes, (std::vector<std::uint64_t>{0, 3'000'000}));
  EXPECT_EQ(told.finished, 3'000'000u);
  EXPECT_EQ(told.startClock, kStartClock);
}

TEST(RealClockHost, AReadWhilePausedWaitsForThePauseToEndAndNoClickMadeMeanwhileReachesTheGame) {
  const struct {
    const char* what;
    std::vector<Event> events;
    std::int16_t firstHeld;  // what the first read after the pause tells
  } cases[] = {
      {"a click made and let go in the pause",
       {{10ms, Event::kPause},
        {1s, Event::kPointer, 50, 60, 1},
        {1s + 80ms, Event::kPointer, 50, 60, 0},
        {2s, Event::kGoOn}},
       0},
      {"a press made in the pause and held when it ends",
       {{10ms, Event::kPause}, {1s, Event::kPointer, 50, 60, 1}, {2s, Event::kGoOn}},
       1},
      {"a click made just before the pause",
       {{5ms, Event::kPointer, 50, 60, 1},
        {6ms, Event::kPointer, 50, 60, 0},
        {10ms, Event::kPause},
        {2s, Event::kGoOn}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClockHost host(c.events);
    host.Work(500ms);  // the game is busy when the pause comes: its next call holds it
    const MouseState first = host.ReadMouse();
    EXPECT_EQ(host.real(), 2s) << "the read waited for the pause to end";
    EXPECT_EQ(host.Now(), 10'000u) << "paused at 10 ms of program time";
    EXPECT_EQ(first.buttons, c.firstHeld);
    EXPECT_EQ(first.x, 50) << "the pointer is where it is now";
    EXPECT_EQ(first.y, 60);
    // No press from the pause comes later either: once released, the buttons stay up.
    bool pressLater = false;
    for (int i = 0; i < 4; ++i) {
      host.Work(50ms);
      const MouseState later = host.ReadMouse();
      if (first.buttons == 0 && later.buttons != 0) pressLater = true;
    }
    EXPECT_FALSE(pressLater);
  }
}

TEST(RealClockHost, AQuitEndsThePause) {
  FakeClockHost host({{10ms, Event::kPause}, {1s, Event::kQuit}});
  host.Work(20ms);
  EXPECT_THROW(host.ReadMouse(), QuitRequested);
  EXPECT_EQ(host.real(), 1s);
}

TEST(RealClockHost, AClickIsSeenWhereItWasMadeThoughThePointerMovesOnJustAfter) {
  // Resting until the next input at every idle poll made the hot-spot reads just after a press see the next
  // event's position (here: the release, and a move away) and the click was lost; so did a rest of any
  // length between the press and those reads, when the pointer moved on within it.
  const struct {
    const char* what;
    std::vector<Event> events;
  } cases[] = {
      {"a press, a release and a move",
       {{3s, Event::kPointer, 100, 100, 1},
        {3s + 30ms, Event::kPointer, 100, 100, 0},
        {3s + 31ms, Event::kPointer, 400, 400}}},
      {"a quick click and a move",
       {{3s, Event::kPointer, 100, 100, 1},
        {3s + 8ms, Event::kPointer, 100, 100, 0},
        {3s + 9ms, Event::kPointer, 400, 400}}},
      {"a press and a move away while held",
       {{3s, Event::kPointer, 100, 100, 1},
        {3s + 2ms, Event::kPointer, 300, 300, 1},
        {3s + 200ms, Event::kPointer, 300, 300, 0}}},
      {"a press just after a move onto the spot",
       {{2s, Event::kPointer, 100, 100},
        {2s + 5ms, Event::kPointer, 100, 100, 1},
        {2s + 40ms, Event::kPointer, 100, 100, 0},
        {2s + 41ms, Event::kPointer, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClockHost host(c.events);
    host.Wait(30'000);
    const MouseState where = PressAndWhere(host);
    EXPECT_EQ(where.x, 100);
    EXPECT_EQ(where.y, 100);
  }
}

TEST(RealClockHost, AWaitingBoardWithThePointerStillSleepsUntilInput) {
  FakeClockHost host({{60s, Event::kPointer, 100, 100, 1}, {60s + 80ms, Event::kPointer, 100, 100, 0}});
  host.Wait(30'000);
  const MouseState press = PressAndWhere(host);
  EXPECT_EQ(press.buttons, 1);
  EXPECT_GE(host.real(), 60s);
  // A minute of waiting: the short rests of the first 200 ms, then one rest that only the press ends.
  int timed = 0;
  for (const auto& rest : host.rests()) timed += rest.until != Clock::duration::max() && !rest.exact;
  EXPECT_LE(timed, 12);
  EXPECT_EQ(host.rests().back().until, Clock::duration::max());
  EXPECT_TRUE(host.rests().back().wakeOnInput);
}

TEST(RealClockHost, AScriptedPollRestsAMillisecondAtMostAndNeverPastTheScriptsNextLine) {
  HostConfig config;
  config.script = ParseScript("2000 100 100 1\n");  // a recording's line: at 2 s, the left button down
  FakeClockHost host({}, config);
  MouseState read;
  do {
    read = host.ReadMouse();
    host.Work(50us);
  } while (read.buttons == 0);
  EXPECT_GE(host.Now(), 2'000'000u);
  EXPECT_LT(host.Now(), 2'000'000u + 1'100);
  for (const auto& rest : host.rests()) {
    EXPECT_FALSE(rest.wakeOnInput) << "the script moves by the clock, not by input";
    EXPECT_LE(rest.until - rest.from, 1ms);
  }
}

// Once the script is used up (its last click released, the wait after it over) the player has the mouse:
// from where the script left the pointer, which the arrow shows until the player moves; what they clicked
// while the script played is no click of theirs; their clicks count from then on, and the recording has
// both. In the window's way and the page's.
std::tuple<int, int, int> Fields(MouseState m) {
  return {m.buttons, m.x, m.y};
}

TEST(RealClockHost, AScriptUsedUpHandsTheMouseToThePlayerFromWhereItLeftThePointer) {
  for (const bool arrowFollowsPointer : {false, true}) {
    SCOPED_TRACE(arrowFollowsPointer ? "the window's arrow" : "the page's arrow");
    HostConfig config;
    config.script = ParseScript("click 100 120\nwait 200\n");  // ends 250 ms in: released at 50 ms
    // A click just before the script's end, which the button queue would still hold.
    FakeClockHost host({{200ms, Event::kPointer, 500, 400, 1},
                        {210ms, Event::kPointer, 500, 400, 0},
                        {2s, Event::kPointer, 300, 310, 1},  // the player's
                        {2s + 80ms, Event::kPointer, 300, 310, 0}},
                       config, Clock::duration::zero(), arrowFollowsPointer);
    TimesTold told;
    host.Observe(told);
    host.MouseShow();
    MouseState read;
    do {
      read = host.ReadMouse();
      host.Work(50us);
    } while (host.endings().empty() && host.Now() < 1'000'000);
    ASSERT_EQ(host.endings().size(), 1u) << "the script's end is told once";
    EXPECT_EQ(host.endings()[0].x, 100);
    EXPECT_EQ(host.endings()[0].y, 120);
    EXPECT_GE(host.endings()[0].micros, 250'000u);
    EXPECT_LT(host.endings()[0].micros, 250'000u + 1'100) << "a scripted poll rests no longer than the end";
    EXPECT_EQ(Fields(read), Fields({0, 100, 120}))
        << "the player's first read: none of the clicks made while the script played";
    EXPECT_EQ(host.lastShown().arrowX, 100) << "the arrow stays where the script left it";
    EXPECT_EQ(host.lastShown().arrowY, 120);
    const std::size_t restsBefore = host.rests().size();
    const MouseState where = PressAndWhere(host);
    EXPECT_EQ(Fields(where), Fields({1, 300, 310})) << "the player's click is taken";
    EXPECT_GE(host.real(), 2s);
    ASSERT_GT(host.rests().size(), restsBefore);
    EXPECT_TRUE(host.rests().back().wakeOnInput) << "the player's input ends the rests now";
    host.screen().SetPixel(5, 5, 15);
    host.ReadMouse();
    // The window draws the real pointer's arrow itself (-1); the page's pictures have it where it is.
    EXPECT_EQ(host.lastShown().arrowX, arrowFollowsPointer ? -1 : 300);
    ASSERT_FALSE(told.reads.empty());
    EXPECT_TRUE(std::any_of(told.reads.begin(), told.reads.end(), [](const TimesTold::Read& r) {
      return Fields(r.state) == Fields({1, 100, 120});
    })) << "the recording has the script's click";
    EXPECT_EQ(told.reads.back().state.x, 300) << "and the player's";
    EXPECT_EQ(host.endings().size(), 1u);
  }
}

TEST(RealClockHost, AScriptsLinesComeToTheReadsTheyCameToHowEverLongTheGameTakesBetweenTwoRests) {
  // A recording's two clicks as the headless host records them, the second press as soon as the first is
  // let go: on a starved core a stall between a press and the hot spots' reads brought the release and the
  // next press to those reads, and the second click was lost. (The right button's press 10 s on is what a
  // board waiting for a lost click would get.)
  for (const Clock::duration stall : {Clock::duration(50us), Clock::duration(60ms), Clock::duration(3s)}) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::microseconds>(stall).count());
    HostConfig config;
    config.script = ParseScript("1000 100 100 1\n50 100 100\n0 400 400 1\n50 400 400\n10000 0 0 2\n");
    FakeClockHost host({}, config);
    EXPECT_EQ(Fields(PressAndWhere(host, stall)), Fields({1, 100, 100}));
    while (host.ReadMouse().buttons != 0) host.Work(50us);  // the button let go
    EXPECT_EQ(Fields(PressAndWhere(host, stall)), Fields({1, 400, 400})) << "the second click";
  }
}

TEST(RealClockHost, AScriptPlaysOnTimeToAGameThatDrawsBetweenItsReadsAndNeverRests) {
  HostConfig config;
  config.script = ParseScript("1000 100 100 1\n");
  FakeClockHost host({}, config);
  MouseState read;
  for (int i = 0; i < 100'000 && read.buttons == 0; ++i) {
    host.screen().SetPixel(i % 640, 0, i % 16);  // something new to show at every read: no poll rests
    read = host.ReadMouse();
    host.Work(50us);
  }
  EXPECT_EQ(read.buttons, 1);
  EXPECT_GE(host.real(), 1s);
  EXPECT_LE(host.real(), 1001ms);
  EXPECT_TRUE(host.rests().empty());
}

TEST(RealClockHost, AClockPollRestsUntilJustPastTheNextSecondWhateverTheInput) {
  FakeClockHost host({{100ms, Event::kPointer, 10, 10}});
  std::int32_t second = host.ReadTimeOfDay();
  EXPECT_EQ(second, kStartSecond);
  while ((second = host.ReadTimeOfDay()) == kStartSecond) host.Work(50us);
  EXPECT_EQ(second, kStartSecond + 1);
  EXPECT_GE(host.real(), 500ms);
  EXPECT_LE(host.real(), 501ms);
  ASSERT_EQ(host.rests().size(), 1u) << "one rest, which the pointer does not end";
  EXPECT_FALSE(host.rests().front().wakeOnInput);
}

TEST(RealClockHost, AWaitThatEndsLateIsMadeUpForByTheNextOneAsFarAsTheHostAllows) {
  const struct {
    Clock::duration late, maxCatchUp;
    Clock::duration secondWait;  // how long the second wait of 20 ms lasts on the program clock
  } cases[] = {
      {0ms, 0ms, 20ms},   // the window: its waits end on time
      {3ms, 0ms, 23ms},   // a host that makes up for nothing
      {3ms, 10ms, 20ms},  // the page: 3 ms late, the next wait 3 ms shorter (and itself 3 ms late)
      {15ms, 10ms, 25ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(c.late).count());
    FakeClockHost host({}, {}, c.maxCatchUp);
    host.WakeLateBy(c.late);
    host.Wait(20'000);
    const auto first = host.real();
    EXPECT_EQ(first, 20ms + c.late);
    host.Wait(20'000);
    EXPECT_EQ(host.real() - first, c.secondWait);
  }
}

TEST(RealClockHost, APictureGoesOutWhenTheScreenChangesAndOnlyThen) {
  FakeClockHost host;
  EXPECT_EQ(host.pictures(), 1) << "the first at once";
  host.Wait(40'000);
  EXPECT_EQ(host.pictures(), 1) << "nothing changed";
  host.screen().SetPixel(1, 1, 15);
  host.ReadMouse();
  EXPECT_EQ(host.pictures(), 2) << "a poll sends what it finds drawn";
  host.screen().SetPixel(2, 2, 15);
  host.Wait(40'000);
  EXPECT_EQ(host.pictures(), 3) << "a wait too, once a refresh after the last";
  host.SetPaused(true);
  host.screen().SetPixel(3, 3, 15);
  host.SetPaused(false);
  host.Work(100ms);
  host.ReadMouse();
  EXPECT_EQ(host.pictures(), 4);
}

}  // namespace
}  // namespace ri3
