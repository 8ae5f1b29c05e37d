/*
 * Checks how single colours move between the caller, the current palette, the target palette and
 * the display registers. Setting a colour changes the record and, only with apply, the register;
 * reading goes from registers to record. An index outside 0..15 raises a GameError in all three
 * calls.
 */
#include "gfx/palette.hpp"

#include <gtest/gtest.h>

#include "core/errors.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

using test::TestGame;

TEST(Palette, SetColourWritesTheRegisterOnlyWithApply) {
  for (bool apply : {false, true}) {
    TestGame g;
    const Rgb6 before = g.game->display.ReadRegister(5);
    SetColour(*g, 5, 10, 20, 30, apply);
    EXPECT_EQ(g.game->currentPalette.red[5], 10);
    EXPECT_EQ(g.game->currentPalette.green[5], 20);
    EXPECT_EQ(g.game->currentPalette.blue[5], 30);
    const Rgb6 expected = apply ? Rgb6{10, 20, 30} : before;
    EXPECT_EQ(g.game->display.ReadRegister(5), expected) << "apply " << apply;
  }
}

TEST(Palette, TargetColourTouchesNoRegister) {
  TestGame g;
  const auto writes = g.game->display.registerWrites();
  SetTargetColour(*g, 9, 63, 49, 37);
  EXPECT_EQ(g.game->targetPalette.red[9], 63);
  EXPECT_EQ(g.game->targetPalette.blue[9], 37);
  EXPECT_EQ(g.game->display.registerWrites(), writes);
  // The record still has its starting 0 here, so the target colour did not leak into it.
  EXPECT_EQ(g.game->currentPalette.red[9], 0);
}

TEST(Palette, ReadColoursTakesEitherOrder) {
  // Both ranges cover all sixteen entries; a loop that only counted upwards would copy nothing for
  // 15 to 0.
  for (auto [first, last] : {std::pair{15, 0}, std::pair{0, 15}}) {
    TestGame g;
    ReadColours(*g, first, last);
    for (int i = 0; i < 16; ++i) {
      const Rgb6 c = kDefaultRegisters[static_cast<std::size_t>(i)];
      EXPECT_EQ(g.game->currentPalette.red[static_cast<std::size_t>(i)], c.red);
      EXPECT_EQ(g.game->currentPalette.blue[static_cast<std::size_t>(i)], c.blue);
    }
  }
}

TEST(Palette, IndexOutsideTheRegistersIsSubscriptOutOfRange) {
  TestGame g;
  // 16 is the first index past the end. Only GameError is caught, so an exception of another type
  // fails the test too.
  for (int bad : {-1, 16, 300}) {
    try {
      SetColour(*g, bad, 0, 0, 0, true);
      FAIL() << bad;
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::SubscriptOutOfRange);
    }
    EXPECT_THROW(SetTargetColour(*g, bad, 0, 0, 0), GameError);
    // One valid end does not excuse the other.
    EXPECT_THROW(ReadColours(*g, 0, bad), GameError);
  }
}

}  // namespace
}  // namespace ri3
