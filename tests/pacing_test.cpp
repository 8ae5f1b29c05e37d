#include "host/pacing.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ri3
