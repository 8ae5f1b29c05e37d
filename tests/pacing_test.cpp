#include "host/pacing.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <vector>

#include "host/button_queue.hpp"

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = Pacing::Clock;
using TimePoint = Pacing::TimePoint;

// Far from the clock's epoch, as a real steady clock is.
const TimePoint kStart = TimePoint{} + 1000s;
constexpr Clock::duration kRefresh = 16ms;

Shown Graphics(std::uint64_t generation = 1) {
  return {generation, true, true, -1, -1, false};
}
Shown Text(const Pacing& pacing, TimePoint now, std::uint64_t generation = 1) {
  return {generation, false, false, -1, -1, pacing.CursorOn(now)};
}

TEST(Pacing, TheTextCursorBlinksOnAndOffEvery267Ms) {
  const Pacing pacing(kStart, kRefresh);
  const struct {
    Clock::duration at;
    bool on;
    Clock::duration next;
  } cases[] = {
      {0ms, true, 267ms},    {266ms, true, 267ms}, {267ms, false, 534ms},
      {533ms, false, 534ms}, {534ms, true, 801ms}, {10'000ms, false, 10'146ms},  // in the 38th phase: off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(c.at).count());
    EXPECT_EQ(pacing.CursorOn(kStart + c.at), c.on);
    EXPECT_EQ(pacing.NextBlink(kStart + c.at), kStart + c.next);
  }
}

TEST(Pacing, AStoppedCursorStaysOffAndAsksForNoPicture) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart, Text(pacing, kStart));
  EXPECT_EQ(pacing.NextFrameAt(kStart, Text(pacing, kStart)), kStart + 267ms);
  pacing.StopBlinking();
  for (const auto at : {0ms, 300ms, 600ms}) EXPECT_FALSE(pacing.CursorOn(kStart + at));
  EXPECT_EQ(pacing.NextBlink(kStart), Pacing::kNever);
  pacing.Published(kStart + 1ms, Text(pacing, kStart + 1ms));
  EXPECT_EQ(pacing.NextFrameAt(kStart + 2ms, Text(pacing, kStart + 2ms)), Pacing::kNever);
}

TEST(Pacing, APictureIsDueWhenWhatItShowsChangesAtMostOncePerRefresh) {
  Pacing pacing(kStart, kRefresh);
  // The first picture at once, whatever it shows.
  EXPECT_EQ(pacing.NextFrameAt(kStart, Graphics()), kStart);
  pacing.Published(kStart, Graphics());
  // Nothing changed on a graphics screen: no picture is ever due.
  EXPECT_EQ(pacing.NextFrameAt(kStart + 5ms, Graphics()), Pacing::kNever);
  // A change 5 ms after a picture waits for the refresh; one later is due at once.
  EXPECT_EQ(pacing.NextFrameAt(kStart + 5ms, Graphics(2)), kStart + 16ms);
  EXPECT_EQ(pacing.NextFrameAt(kStart + 20ms, Graphics(2)), kStart + 20ms);
  // Every part of what is shown counts: the arrow, where it is drawn, the mode, the cursor.
  for (Shown changed : {Shown{1, true, false, -1, -1, false}, Shown{1, true, true, 10, 20, false},
                        Shown{1, false, true, -1, -1, false}, Shown{1, true, true, -1, -1, true}}) {
    EXPECT_FALSE(pacing.FrameDue(kStart + 10ms, changed));
    EXPECT_TRUE(pacing.FrameDue(kStart + 16ms, changed));
  }
}

TEST(Pacing, OnTheTextScreenTheNextPictureIsDueAtTheBlink) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart + 260ms, Text(pacing, kStart + 260ms));
  // The blink at 267 ms falls inside the refresh after the picture at 260 ms: the picture waits for it.
  EXPECT_EQ(pacing.NextFrameAt(kStart + 261ms, Text(pacing, kStart + 261ms)), kStart + 276ms);
  pacing.Published(kStart + 276ms, Text(pacing, kStart + 276ms));
  EXPECT_FALSE(pacing.CursorOn(kStart + 276ms));
  EXPECT_EQ(pacing.NextFrameAt(kStart + 300ms, Text(pacing, kStart + 300ms)), kStart + 534ms);
}

TEST(Pacing, WherePicturesArePacedElsewhereAChangeIsDueAtOnce) {
  Pacing pacing(kStart, 0ms);  // the page: its animation frames pace the pictures
  pacing.Published(kStart, Graphics());
  EXPECT_EQ(pacing.NextFrameAt(kStart + 1ms, Graphics(2)), kStart + 1ms);
}

TEST(Pacing, AWaitPublishesOnlyWithRoomLeftAndWakesForTheNextPicture) {
  Pacing pacing(kStart, kRefresh);
  EXPECT_TRUE(pacing.PublishInWait(kStart, kStart + 1ms, Graphics()));
  EXPECT_FALSE(pacing.PublishInWait(kStart, kStart + 999us, Graphics()));
  pacing.Published(kStart, Graphics());
  EXPECT_FALSE(pacing.PublishInWait(kStart + 20ms, kStart + 40ms, Graphics()));  // nothing new
  // A change during the refresh: the wait wakes at the refresh to publish it, unless it ends first.
  EXPECT_EQ(pacing.WaitWake(kStart + 2ms, kStart + 30ms, Graphics(2)), kStart + 16ms);
  EXPECT_EQ(pacing.WaitWake(kStart + 2ms, kStart + 16ms + 500us, Graphics(2)), kStart + 16ms + 500us);
  EXPECT_EQ(pacing.WaitWake(kStart + 2ms, kStart + 30ms, Graphics()), kStart + 30ms);
  // A picture due already, with no room to make it: the wait just ends.
  EXPECT_EQ(pacing.WaitWake(kStart + 29ms + 500us, kStart + 30ms, Graphics(2)), kStart + 30ms);
}

Pacing::MousePoll Still() {
  return {1, true, false, Pacing::kNever, Pacing::kNever};
}

// The last read told something new; the polls after it have used up their quick reads.
void SettleFrom(Pacing& pacing, TimePoint now, MouseState state = {0, 10, 10}) {
  pacing.MouseRead(state, 1);
  for (int i = 0; i < Pacing::kQuickPolls; ++i) ASSERT_FALSE(pacing.MouseRest(now, Still(), Graphics()));
}

TEST(Pacing, APollRightAfterAWaitAChangeOrAReadThatToldSomethingNewReadsAtOnce) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart, Graphics());
  // The first poll after a wait, though it would see nothing new.
  EXPECT_FALSE(pacing.MouseRest(kStart, Still(), Graphics()));
  // The few after a read that told something new: the reads of a board's hot spots after a press.
  pacing.MouseRead({1, 10, 10}, 1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(pacing.MouseRest(kStart + 1ms, Still(), Graphics())) << i;
  EXPECT_TRUE(pacing.MouseRest(kStart + 1ms, Still(), Graphics()));
  // A read that tells what the last one told gives no more quick polls.
  pacing.MouseRead({1, 10, 10}, 1);
  EXPECT_TRUE(pacing.MouseRest(kStart + 2ms, Still(), Graphics()));
  // The screen changed since the last read, or the read would tell something new.
  Pacing::MousePoll drawn = Still();
  drawn.generation = 2;
  EXPECT_FALSE(pacing.MouseRest(kStart + 2ms, drawn, Graphics()));
  Pacing::MousePoll moved = Still();
  moved.nothingNew = false;
  EXPECT_FALSE(pacing.MouseRest(kStart + 3ms, moved, Graphics()));
  EXPECT_TRUE(pacing.MouseRest(kStart + 3ms, Still(), Graphics()));
  pacing.Waited();
  EXPECT_FALSE(pacing.MouseRest(kStart + 4ms, Still(), Graphics()));
}

TEST(Pacing, PollsRestBrieflyForASettleThenUntilInput) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart, Graphics());
  SettleFrom(pacing, kStart);
  TimePoint now = kStart;
  int shortRests = 0;
  for (;;) {
    const auto until = pacing.MouseRest(now, Still(), Graphics());
    ASSERT_TRUE(until);
    if (*until == Pacing::kNever) break;
    EXPECT_LE(*until - now, Pacing::kSettleRest);
    EXPECT_GT(*until, now);
    now = *until;
    pacing.MouseRead({0, 10, 10}, 1);
    ++shortRests;
    ASSERT_LT(shortRests, 100);
  }
  // Quiet since the first rest at kStart: short rests until 200 ms, then the long one.
  EXPECT_EQ(shortRests, 10);
  EXPECT_EQ(now, kStart + 200ms);
  // A read that tells something new (a release taken, say) starts the settle again.
  SettleFrom(pacing, now + 1ms, {1, 10, 10});
  EXPECT_EQ(pacing.MouseRest(now + 1ms, Still(), Graphics()), now + 21ms);
}

TEST(Pacing, ARestEndsWhenAReleaseIsDueAndAtTheNextPicture) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart, Graphics());
  SettleFrom(pacing, kStart, {1, 10, 10});
  (void)pacing.MouseRest(kStart, Still(), Graphics());
  // Long quiet, but a release waits for its hold to end: the rest ends when it may be taken.
  Pacing::MousePoll held = Still();
  held.releaseDue = kStart + 340ms;
  EXPECT_EQ(pacing.MouseRest(kStart + 300ms, held, Graphics()), kStart + 340ms);
  // On the text screen the rest ends at the blink.
  pacing.Published(kStart + 300ms, Text(pacing, kStart + 300ms));
  EXPECT_EQ(pacing.MouseRest(kStart + 301ms, Still(), Text(pacing, kStart + 301ms)), kStart + 534ms);
}

TEST(Pacing, AScriptsPollsRestAMillisecondAtMostAndNotPastItsNextLine) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart, Graphics());
  SettleFrom(pacing, kStart);
  Pacing::MousePoll scripted = Still();
  scripted.scripted = true;
  scripted.scriptDue = kStart + 10s;
  (void)pacing.MouseRest(kStart, scripted, Graphics());
  // However long the quiet: the script moves by the clock, not by input.
  EXPECT_EQ(pacing.MouseRest(kStart + 5s, scripted, Graphics()), kStart + 5s + 1ms);
  scripted.scriptDue = kStart + 5s + 300us;
  EXPECT_EQ(pacing.MouseRest(kStart + 5s, scripted, Graphics()), kStart + 5s + 300us);
  // A release due does not bind a script (its buttons are its own).
  scripted.releaseDue = kStart;
  EXPECT_EQ(pacing.MouseRest(kStart + 5s, scripted, Graphics()), kStart + 5s + 300us);
}

TEST(Pacing, AClockPollRestsUntilJustPastTheNextSecond) {
  Pacing pacing(kStart, kRefresh);
  pacing.Published(kStart, Graphics());
  const Pacing::ClockPoll poll{41, 700ms, 1};
  EXPECT_FALSE(pacing.ClockRest(kStart, poll, Graphics()));  // the first after a wait
  pacing.ClockRead(41, 1);
  EXPECT_EQ(pacing.ClockRest(kStart, poll, Graphics()), kStart + 700ms + 100us);
  EXPECT_FALSE(pacing.ClockRest(kStart, {42, 999ms, 1}, Graphics()));  // a new second
  EXPECT_FALSE(pacing.ClockRest(kStart, {41, 700ms, 2}, Graphics()));  // the screen changed
  // Not past the next picture: on the text screen, its blink.
  pacing.Published(kStart, Text(pacing, kStart));
  EXPECT_EQ(pacing.ClockRest(kStart + 1ms, poll, Text(pacing, kStart + 1ms)), kStart + 267ms);
  pacing.Waited();
  EXPECT_FALSE(pacing.ClockRest(kStart, poll, Graphics()));
}

// A host on a fake clock, as the window and the page run a board: each mouse poll asks the pacing, rests
// until its time or the next pointer event, then reads the buttons through a ButtonQueue.
class FakeHost {
 public:
  struct Event {
    Clock::duration at;
    std::int16_t x, y;
    int bit = 0;  // a button that goes down (+bit) or up (-bit) here; 0: a motion only
  };
  explicit FakeHost(std::vector<Event> events) : events_(events.begin(), events.end()) {
    pacing_.Published(now_, Graphics());
  }

  MouseState ReadMouse() {
    TakeEvents();
    const MouseState& last = pacing_.lastMouse();
    Pacing::MousePoll poll = Still();
    poll.nothingNew = buttons_.pending() ? buttons_.HeldBack(now_)
                                         : last.buttons == buttons_.buttons() && last.x == x_ && last.y == y_;
    poll.releaseDue = buttons_.pending() ? buttons_.ReleaseDue() : Pacing::kNever;
    if (const auto until = pacing_.MouseRest(now_, poll, Graphics())) {
      const TimePoint input = events_.empty() ? Pacing::kNever : kStart + events_.front().at;
      if (*until == Pacing::kNever && input == Pacing::kNever) throw std::logic_error("rests for ever");
      if (input < *until) {
        now_ = std::max(now_, input);
      } else {
        now_ = std::max(now_, *until);
        ++timedWakes_;
      }
      TakeEvents();
    }
    const MouseState state{buttons_.Read(now_), x_, y_};
    pacing_.MouseRead(state, 1);
    ++reads_;
    now_ += 50us;  // the game's own work between two reads
    return state;
  }
  void Wait(Clock::duration d) {
    pacing_.Waited();
    now_ += d;
  }

  TimePoint now() const { return now_; }
  int timedWakes() const { return timedWakes_; }
  int reads() const { return reads_; }

 private:
  void TakeEvents() {
    while (!events_.empty() && kStart + events_.front().at <= now_) {
      const Event e = events_.front();
      events_.pop_front();
      x_ = e.x;
      y_ = e.y;
      if (e.bit) buttons_.Change(static_cast<std::int16_t>(e.bit > 0 ? e.bit : -e.bit), e.bit > 0, now_);
    }
  }

  TimePoint now_ = kStart;
  Pacing pacing_{kStart, kRefresh};
  ButtonQueue buttons_;
  std::deque<Event> events_;
  std::int16_t x_ = 320, y_ = 240;
  int timedWakes_ = 0, reads_ = 0;
};

// A board as the game's boards are: a poll for a press, then further reads for where it was (the hot-spot
// tests); the answer is where those reads saw the pointer.
MouseState PressAndWhere(FakeHost& host) {
  MouseState press;
  do press = host.ReadMouse();
  while (press.buttons == 0);
  host.ReadMouse();
  return host.ReadMouse();
}

TEST(Pacing, AClickIsSeenWhereItWasMadeThoughThePointerMovesOnJustAfter) {
  // Resting until the next input at every idle poll made the hot-spot reads just after a press see the next
  // event's position (here: the release, and a move away) and the click was lost; so did a rest of any
  // length between the press and those reads, when the pointer moved on within it.
  const struct {
    const char* what;
    std::vector<FakeHost::Event> events;
  } cases[] = {
      {"a press, a release and a move",
       {{3s, 100, 100, +1}, {3s + 30ms, 100, 100, -1}, {3s + 31ms, 400, 400}}},
      {"a quick click and a move", {{3s, 100, 100, +1}, {3s + 8ms, 100, 100, -1}, {3s + 9ms, 400, 400}}},
      {"a press and a move away while held",
       {{3s, 100, 100, +1}, {3s + 2ms, 300, 300}, {3s + 200ms, 300, 300, -1}}},
      {"a press just after a move onto the spot",
       {{2s, 100, 100}, {2s + 5ms, 100, 100, +1}, {2s + 40ms, 100, 100, -1}, {2s + 41ms, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host(c.events);
    host.Wait(30ms);
    const MouseState where = PressAndWhere(host);
    EXPECT_EQ(where.x, 100);
    EXPECT_EQ(where.y, 100);
  }
}

TEST(Pacing, AWaitingBoardWithThePointerStillSleepsUntilInput) {
  FakeHost host({{60s, 100, 100, +1}, {60s + 80ms, 100, 100, -1}});
  host.Wait(30ms);
  const MouseState press = PressAndWhere(host);
  EXPECT_EQ(press.buttons, 1);
  EXPECT_GE(host.now(), kStart + 60s);
  // A minute of waiting: the short rests of the first 200 ms, then one rest that only the press ends.
  EXPECT_LE(host.timedWakes(), 12);
  EXPECT_LE(host.reads(), 20);
}

}  // namespace
}  // namespace ri3
