#include "host/window_hand_over.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "later.hpp"

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = WindowHandOver::Clock;
using test::Later;

TEST(WindowHandOver, APictureHandedOverIsTakenOnceWithItsOverlay) {
  WindowHandOver handOver;
  auto back = std::make_shared<Display>();
  back->EnterGraphicsMode();
  back->SetPixel(3, 4, 9);
  // Kept as a raw pointer only to compare identities: it shows that the window receives this very
  // object and not a copy.
  const Display* made = back.get();
  handOver.HandOver(back, {false, true, 100, 200}, 5.0);
  EXPECT_NE(back.get(), made) << "the game's thread keeps no hold on what it handed over";

  auto frame = std::make_shared<Display>();
  WindowHandOver::Latest latest;
  ASSERT_TRUE(handOver.Take(frame, latest));
  EXPECT_EQ(frame.get(), made);
  EXPECT_EQ(frame->GetPixel(3, 4), 9);
  EXPECT_EQ(latest.serial, 1u);
  EXPECT_TRUE(latest.overlay.arrow);
  EXPECT_EQ(latest.overlay.scriptX, 100);
  EXPECT_EQ(latest.overlay.scriptY, 200);
  EXPECT_EQ(handOver.costs().copyMicros, 5.0);

  // A Take with nothing new returns false and must leave both frame and latest as they were, so
  // the window can go on showing what it has.
  EXPECT_FALSE(handOver.Take(frame, latest)) << "nothing new";
  EXPECT_EQ(frame.get(), made);
  EXPECT_EQ(latest.serial, 1u);
}

// If both sides held the same Display, the game would draw into the picture on screen. The window
// takes only in rounds 0, 2 and 4, so the exchange is tried both with the previous picture taken
// and with it skipped.
TEST(WindowHandOver, TheGameNeverGetsBackThePictureTheWindowShows) {
  WindowHandOver handOver;
  auto back = std::make_shared<Display>();
  auto frame = std::make_shared<Display>();
  WindowHandOver::Latest latest;
  for (int round = 0; round < 5; ++round) {
    handOver.HandOver(back, {}, 0);
    if (round % 2 == 0) handOver.Take(frame, latest);  // the window skips some pictures
    EXPECT_NE(back.get(), frame.get()) << "round " << round;
  }
  handOver.HandOver(back, {}, 0);
  handOver.HandOver(back, {}, 0);  // two before the window looks: it shows the newest
  ASSERT_TRUE(handOver.Take(frame, latest));
  // Skipped pictures use up serials too: five from the loop and two after it make 7.
  EXPECT_EQ(latest.serial, 7u);
  EXPECT_NE(back.get(), frame.get());
}

TEST(WindowHandOver, APressOfAButtonOrAKeyIsADismissalAMoveOrARelease) {
  WindowHandOver handOver;
  EXPECT_EQ(handOver.dismissals(), 0u);
  handOver.Input(false);
  EXPECT_EQ(handOver.dismissals(), 0u) << "a move dismisses nothing";
  handOver.Input(true);
  EXPECT_EQ(handOver.dismissals(), 1u) << "a press does";
  handOver.Input(false);
  handOver.Wake();
  EXPECT_EQ(handOver.dismissals(), 1u) << "a release and the pause's wake do not";
  handOver.Dismiss();
  EXPECT_EQ(handOver.dismissals(), 2u);
}

TEST(WindowHandOver, InputEndsARestOnlyWhenAskedAndAQuitEndsEveryRest) {
  {
    WindowHandOver handOver;
    const Later move(20ms, [&] { handOver.Input(false); });
    const auto begin = Clock::now();
    handOver.SleepUntil(begin + 30s, true);
    EXPECT_LT(Clock::now() - begin, 20s);
  }
  {
    WindowHandOver handOver;
    const Later pause(20ms, [&] { handOver.Wake(); });
    const auto begin = Clock::now();
    handOver.SleepUntil(Clock::time_point::max(), true);
    EXPECT_LT(Clock::now() - begin, 20s) << "the pause's wake ends a rest that waits for input";
  }
  {
    WindowHandOver handOver;
    const Later move(5ms, [&] { handOver.Input(true); });
    const auto begin = Clock::now();
    handOver.SleepUntil(begin + 200ms, false);
    EXPECT_GE(Clock::now() - begin, 200ms) << "a clock poll's rest is not cut short by the pointer";
    EXPECT_FALSE(handOver.SleepUntilQuit(Clock::now() + 1ms));
  }
  {
    WindowHandOver handOver;
    const Later quit(20ms, [&] { handOver.Quit(); });
    const auto begin = Clock::now();
    EXPECT_TRUE(handOver.SleepUntilQuit(begin + 30s));
    EXPECT_LT(Clock::now() - begin, 20s);
    EXPECT_TRUE(handOver.quit());
    handOver.SleepUntil(begin + 30s, false);  // returns at once
    EXPECT_TRUE(handOver.SleepUntilDismissed(begin + 30s, handOver.dismissals()));
    EXPECT_LT(Clock::now() - begin, 20s);
  }
  {
    WindowHandOver handOver;
    const std::uint64_t seen = handOver.dismissals();
    const Later key(20ms, [&] { handOver.Dismiss(); });
    const auto begin = Clock::now();
    EXPECT_TRUE(handOver.SleepUntilDismissed(begin + 30s, seen));
    EXPECT_LT(Clock::now() - begin, 20s);
    EXPECT_FALSE(handOver.SleepUntilDismissed(Clock::now() + 1ms, handOver.dismissals()));
  }
}

TEST(WindowHandOver, ShowingNowWaitsForTheWindowToUploadOrPresentThatPicture) {
  WindowHandOver handOver;
  auto back = std::make_shared<Display>();
  handOver.HandOver(back, {}, 0);
  const std::uint64_t serial = handOver.AskForNow(true);
  EXPECT_EQ(serial, 1u);
  EXPECT_TRUE(handOver.TakePresentNow());
  EXPECT_FALSE(handOver.TakePresentNow()) << "asked once, presented once";
  {
    // Stands in for the window's thread, reporting the upload before the presentation. The end of
    // the scope joins it, so both reports are complete before the cost is checked.
    const Later window(20ms, [&] {
      handOver.Uploaded(serial, 7.0);
      handOver.Presented(serial);
    });
    handOver.AwaitShown(serial, true);
  }
  EXPECT_EQ(handOver.costs().uploadMicros, 7.0);
  handOver.AwaitShown(serial, false);  // already in: returns at once
  {
    const Later closing(20ms, [&] { handOver.Stop(); });
    // Serial 2 was never handed over and this wait has no deadline, so without Stop waking it the
    // test would hang.
    handOver.AwaitShown(serial + 1, true);  // never shown: the host closing ends the wait
  }
  EXPECT_TRUE(handOver.stopping());
}

// Losing the connection sets quit but not stopping. The wait for serial 1, which was never handed
// over, has to end on that alone, or the game's thread would be stuck in it.
TEST(WindowHandOver, ALostDisplayIsAQuitAndEndsAWaitForAPicture) {
  WindowHandOver handOver;
  {
    const Later lost(20ms, [&] { handOver.ConnectionLost(); });
    handOver.AwaitShown(1, true);  // the window will never show it
  }
  EXPECT_TRUE(handOver.connectionLost());
  EXPECT_TRUE(handOver.quit());
  EXPECT_FALSE(handOver.stopping()) << "the game's thread still ends the run itself";
}

}  // namespace
}  // namespace ri3
