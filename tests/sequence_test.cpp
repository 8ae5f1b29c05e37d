// The scene sequence's own steps.

#include "app/sequence.hpp"

#include <gtest/gtest.h>

#include "gfx/palette.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

using test::TestGame;

TEST(Sequence, BlankColourRegistersWritesBlackAndLeavesThePalettes) {
  TestGame g;
  SetColour(*g, 4, 1, 2, 3, false);
  const auto writes = g.game->display.registerWrites();
  BlankColourRegisters(*g);
  EXPECT_EQ(g.game->display.registerWrites(), writes + 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g.game->display.ReadRegister(i), (Rgb6{0, 0, 0}));
  EXPECT_EQ(g.game->currentPalette.red[4], 1);
}

}  // namespace
}  // namespace ri3
