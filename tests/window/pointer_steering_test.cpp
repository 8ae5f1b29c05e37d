#include "host/pointer_steering.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = PointerSteering::Clock;
using D = PointerSteering::Direction;
using S = PointerSteering::Source;

// Far from the clock's epoch, as a real steady clock is.
const Clock::time_point kStart = Clock::time_point{} + 1000s;
Clock::time_point At(int ms) {
  return kStart + std::chrono::milliseconds(ms);
}

}  // namespace

void PrintTo(const ScreenPoint& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

namespace {

PointerSteering From(std::int16_t x, std::int16_t y) {
  PointerSteering s;
  s.MoveTo({x, y});
  return s;
}

TEST(PointerSteering, APressStepsAtOnceAndATapIsExactlyOneStep) {
  struct Case {
    const char* what;
    D direction;
    bool fine;
    ScreenPoint from, want;
  } cases[] = {
      {"right", D::kRight, false, {100, 100}, {108, 100}},
      {"left", D::kLeft, false, {100, 100}, {92, 100}},
      {"up", D::kUp, false, {100, 100}, {100, 92}},
      {"down", D::kDown, false, {100, 100}, {100, 108}},
      {"fine right", D::kRight, true, {100, 100}, {101, 100}},
      {"fine up", D::kUp, true, {100, 100}, {100, 99}},
      {"left at the left edge stops there", D::kLeft, false, {3, 100}, {0, 100}},
      {"down at the bottom stops on the last row", D::kDown, false, {100, 475}, {100, 479}},
      {"right at the right edge stops on the last column", D::kRight, false, {636, 0}, {639, 0}},
  };
  for (const Case& c : cases) {
    PointerSteering s = From(c.from.x, c.from.y);
    s.Press(c.direction, S::kKeys, c.fine, At(0));
    EXPECT_EQ(s.at(), c.want) << c.what << ": at the press";
    // Let go within the hold delay: no glide.
    EXPECT_EQ(s.Advance(At(200), c.fine), c.want) << c.what;
    s.Release(c.direction, S::kKeys, At(240));
    EXPECT_EQ(s.Advance(At(5000), c.fine), c.want) << c.what << ": long after";
    EXPECT_FALSE(s.gliding()) << c.what;
  }
}

TEST(PointerSteering, HeldItGlidesFasterTheLongerAndHowOftenItIsAskedChangesNothing) {
  // Right from x = 10 at 0 ms: the step, then from 250 ms 200 px/s growing by 800 px/s each second
  // (200 u + 400 u^2 pixels after u seconds of glide), from 1250 ms on 1000 px/s.
  struct Case {
    int ms;
    int wantX;
  } cases[] = {
      {250, 18},         // the step alone
      {750, 18 + 200},   // u = 0.5: 100 + 100
      {1250, 18 + 600},  // u = 1: 200 + 400
      {1300, 639},       // 618 + 50: the right edge
  };
  for (const Case& c : cases) {
    PointerSteering once = From(10, 50);
    once.Press(D::kRight, S::kKeys, false, At(0));
    EXPECT_EQ(once.Advance(At(c.ms), false), (ScreenPoint{static_cast<std::int16_t>(c.wantX), 50}))
        << "asked once at " << c.ms << " ms";
    PointerSteering often = From(10, 50);
    often.Press(D::kRight, S::kKeys, false, At(0));
    for (int ms = 1; ms <= c.ms; ms += 7) often.Advance(At(ms), false);
    EXPECT_EQ(often.Advance(At(c.ms), false), once.at()) << "asked every 7 ms up to " << c.ms << " ms";
  }
}

TEST(PointerSteering, TheFineModifierGlidesSlowly) {
  PointerSteering s = From(100, 200);
  s.Press(D::kUp, S::kKeys, true, At(0));
  EXPECT_EQ(s.Advance(At(1250), true), (ScreenPoint{100, 200 - 1 - 30}));  // 30 px/s for one second
  s.Release(D::kUp, S::kKeys, At(1250));
  EXPECT_EQ(s.Advance(At(3000), true), (ScreenPoint{100, 169}));
}

TEST(PointerSteering, TheFineModifierTakenOrLetGoMidGlideStartsTheGlideOverFromItsSlowest) {
  PointerSteering s = From(300, 0);
  s.Press(D::kDown, S::kKeys, false, At(0));
  EXPECT_EQ(s.Advance(At(750), false), (ScreenPoint{300, 8 + 200}));
  EXPECT_EQ(s.Advance(At(750), true), (ScreenPoint{300, 208})) << "Shift taken";
  EXPECT_EQ(s.Advance(At(1750), true), (ScreenPoint{300, 208 + 30})) << "a second of the fine glide";
  EXPECT_EQ(s.Advance(At(1750), false), (ScreenPoint{300, 238})) << "Shift let go";
  // At once at 200 px/s again, growing as from a fresh hold: 100 + 100 in half a second.
  EXPECT_EQ(s.Advance(At(2250), false), (ScreenPoint{300, 438}));
}

TEST(PointerSteering, TheKeysAndTheDpadHoldADirectionTogether) {
  PointerSteering s = From(100, 100);
  s.Press(D::kDown, S::kKeys, false, At(0));
  s.Press(D::kDown, S::kPad, false, At(100));  // held already: no second step
  EXPECT_EQ(s.at(), (ScreenPoint{100, 108}));
  s.Release(D::kDown, S::kKeys, At(200));
  EXPECT_TRUE(s.gliding()) << "the d-pad still holds it";
  // Held since the first press, by one or the other: it glides from 250 ms on, 0.5 s later 200 pixels on.
  EXPECT_EQ(s.Advance(At(750), false), (ScreenPoint{100, 308}));
  s.ReleaseAll(S::kPad, At(750));
  EXPECT_FALSE(s.gliding());
  EXPECT_EQ(s.Advance(At(2000), false), (ScreenPoint{100, 308}));
}

TEST(PointerSteering, OppositeDirectionsHeldTogetherCancel) {
  PointerSteering s = From(300, 100);
  s.Press(D::kLeft, S::kKeys, false, At(0));
  s.Press(D::kRight, S::kKeys, false, At(0));
  EXPECT_EQ(s.Advance(At(2000), false), (ScreenPoint{300, 100}));
}

TEST(PointerSteering, TheStickGlidesPastItsDeadZoneWithTheSquareOfTheTilt) {
  struct Case {
    const char* what;
    double x, y;
    ScreenPoint want;  // from (100, 100), one second later
  } cases[] = {
      {"within the dead zone", 0.2, -0.1, {100, 100}},
      {"on its edge", 0.25, 0, {100, 100}},
      {"half way past it: a quarter of the top speed", 0.625, 0, {300, 100}},
      {"half way left", -0.625, 0, {0, 100}},
      {"full tilt down, for a quarter second", 0, 1, {100, 300}},
      {"full tilt on a slant, for a fifth of a second: 160 px along it", 0.6, 0.8, {196, 228}},
  };
  for (const Case& c : cases) {
    PointerSteering s = From(100, 100);
    s.Stick(c.x, c.y, At(0));
    const int ms = c.y == 1 ? 250 : c.x == 0.6 ? 200 : 1000;
    EXPECT_EQ(s.Advance(At(ms), false), c.want) << c.what;
    EXPECT_EQ(s.gliding(), c.want != (ScreenPoint{100, 100})) << c.what;
    s.Stick(0, 0, At(ms));
    EXPECT_EQ(s.Advance(At(ms + 1000), false), c.want) << c.what << ": let go, it stays";
  }
}

TEST(PointerSteering, TheMouseMovingPutsItWhereTheMouseIs) {
  PointerSteering s = From(100, 100);
  s.Press(D::kRight, S::kKeys, false, At(0));
  s.Release(D::kRight, S::kKeys, At(50));
  s.MoveTo({10, 20});
  s.Press(D::kDown, S::kKeys, false, At(100));
  EXPECT_EQ(s.at(), (ScreenPoint{10, 28}));
  s.MoveTo({700, -5});  // off the screen: on its edge
  EXPECT_EQ(s.at(), (ScreenPoint{639, 0}));
}

}  // namespace
}  // namespace ri3
