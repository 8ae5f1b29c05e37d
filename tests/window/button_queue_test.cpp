/*
 * Checks how timed presses and releases become the button mask that polls report. The tests make
 * up every time themselves, so nothing here sleeps and results do not depend on the machine's
 * speed. Changes go in through Change with their own time, and a later Read takes at most one
 * fresh change, while changes over 100 ms old are applied together as history. A release also
 * waits until 40 ms after the read that took its press. State carries over from one read to the
 * next, so each scenario starts with a queue of its own.
 */
#include "host/button_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = ButtonQueue::Clock;

// Far from the clock's epoch, as a real steady clock is.
const Clock::time_point kStart = Clock::time_point{} + 1000s;

// Steps run in the order listed and are not sorted, so ms must not go backwards within a case.
struct Step {
  enum Kind { Down, Up, Read } kind;
  int ms;                // when, from kStart
  std::int16_t bit = 0;  // Down, Up: the button; Read: the buttons the read must report
};
// One bit for each button, so a read's expected value is a sum: left and right together read as 3.
constexpr std::int16_t kLeft = 1, kRight = 2, kMiddle = 4;

struct Case {
  const char* what;
  std::vector<Step> steps;
};

TEST(ButtonQueue, EveryClickIsSeenByAPollAndNoneLingers) {
  // In the double click, the read at 10 takes the first press, which holds its release until 50.
  // The read at 50 takes only that release, the one at 51 takes the second press, and the second
  // release is then due at 91.
  const Case cases[] = {
      {"a slow click",
       {{Step::Down, 0, kLeft}, {Step::Read, 10, 1}, {Step::Up, 60, kLeft}, {Step::Read, 70, 0}}},
      {"a quick click is held 40 ms from the read that saw the press",
       {{Step::Down, 0, kLeft},
        {Step::Up, 5, kLeft},
        {Step::Read, 10, 1},
        {Step::Read, 20, 1},
        {Step::Read, 49, 1},
        {Step::Read, 50, 0}}},
      {"a quick click between two far-apart polls",
       {{Step::Down, 0, kRight},
        {Step::Up, 1, kRight},
        {Step::Read, 30, 2},
        {Step::Read, 69, 2},
        {Step::Read, 70, 0}}},
      {"a quick double click: each press and release in turn",
       {{Step::Down, 0, kLeft},
        {Step::Up, 1, kLeft},
        {Step::Down, 2, kLeft},
        {Step::Up, 3, kLeft},
        {Step::Read, 10, 1},
        {Step::Read, 50, 0},
        {Step::Read, 51, 1},
        {Step::Read, 90, 1},
        {Step::Read, 91, 0}}},
      {"a click no read saw for over 100 ms is gone",
       {{Step::Down, 0, kLeft}, {Step::Up, 5, kLeft}, {Step::Read, 106, 0}}},
      {"a change exactly 100 ms old is still taken; a hold ends when the release behind it is history",
       {{Step::Down, 0, kLeft},
        {Step::Up, 5, kLeft},
        {Step::Read, 100, 1},
        {Step::Read, 105, 1},
        {Step::Read, 106, 0}}},
      {"a press no read saw for long still counts as held",
       {{Step::Down, 0, kMiddle}, {Step::Read, 500, 4}, {Step::Read, 501, 4}}},
      {"of a stale press and a fresh release, the release waits for no hold",
       {{Step::Down, 0, kLeft}, {Step::Up, 60, kLeft}, {Step::Read, 120, 0}}},
      {"presses are not held back, only releases",
       {{Step::Down, 0, kLeft},
        {Step::Down, 2, kRight},
        {Step::Read, 10, 1},
        {Step::Read, 11, 3},
        {Step::Up, 20, kLeft},
        {Step::Read, 25, 3},
        {Step::Read, 50, 3},
        {Step::Read, 51, 2}}},
      {"a press of a button held and a release of one not held change nothing",
       {{Step::Down, 0, kLeft},
        {Step::Down, 1, kLeft},
        {Step::Up, 2, kRight},
        {Step::Read, 10, 1},
        {Step::Read, 11, 1},
        {Step::Read, 500, 1}}},
      {"with no reads in between, the last state is what a late read sees",
       {{Step::Down, 0, kLeft}, {Step::Up, 1, kLeft}, {Step::Down, 2, kLeft}, {Step::Read, 300, 1}}},
  };
  for (const Case& c : cases) {
    ButtonQueue queue;
    for (const Step& step : c.steps) {
      const Clock::time_point at = kStart + std::chrono::milliseconds(step.ms);
      // A read changes the queue as well as reporting it, so adding, dropping or moving a Read
      // step shifts the holds that later steps expect.
      if (step.kind == Step::Read)
        EXPECT_EQ(queue.Read(at), step.bit) << c.what << ", read at " << step.ms << " ms";
      else
        queue.Change(step.bit, step.kind == Step::Down, at);
    }
  }
}

// A hold exists only once a read has taken the press: before that the next change is the press
// itself, so HeldBack is false. The read at 10 ms sets the due time to 50 ms, and the hold is
// already over at exactly that time.
TEST(ButtonQueue, TellsWhenAReleaseIsHeldBackAndUntilWhen) {
  ButtonQueue queue;
  EXPECT_FALSE(queue.pending());
  EXPECT_FALSE(queue.HeldBack(kStart));
  queue.Change(kLeft, true, kStart);
  queue.Change(kLeft, false, kStart + 1ms);
  EXPECT_TRUE(queue.pending());
  EXPECT_FALSE(queue.HeldBack(kStart + 10ms)) << "a press is never held back";
  EXPECT_EQ(queue.Read(kStart + 10ms), 1);
  EXPECT_EQ(queue.buttons(), 1);
  EXPECT_TRUE(queue.pending());
  EXPECT_EQ(queue.ReleaseDue(), kStart + 50ms);
  EXPECT_TRUE(queue.HeldBack(kStart + 49ms));
  EXPECT_FALSE(queue.HeldBack(kStart + 50ms));
  EXPECT_EQ(queue.Read(kStart + 50ms), 0);
  EXPECT_FALSE(queue.pending());
}

TEST(ButtonQueue, AFloodOfChangesKeepsTheFirst64) {
  // Quick clicks, press first, 0.1 ms apart, and no read until all are history: the late read sees the
  // state after the last change kept.
  const struct {
    // Even indexes are presses, so 63 changes end in a press and 64 in a release. With 65 or 67
    // the last change is again a press, and the 0 shows that it was dropped instead of pushing out
    // an older one.
    int changes;
    std::int16_t late;
  } cases[] = {{63, 1}, {64, 0}, {65, 0}, {66, 0}, {67, 0}};
  for (const auto& c : cases) {
    ButtonQueue queue;
    // The longest run spans 6.6 ms, so at the read 1 s after the start every change is over 100 ms
    // old.
    for (int i = 0; i < c.changes; ++i)
      queue.Change(kLeft, i % 2 == 0, kStart + std::chrono::microseconds(100 * i));
    EXPECT_EQ(queue.Read(kStart + 1s), c.late) << c.changes << " changes";
    // That single read must empty the queue, since history is not taken one change at a time.
    EXPECT_FALSE(queue.pending()) << c.changes << " changes";
  }
}

}  // namespace
}  // namespace ri3
