#include "scenes/board_backdrop.hpp"

#include <gtest/gtest.h>

#include "tests/support/scripted_game.hpp"

namespace ri3 {
namespace {

TEST(BoardBackdrop, FramesTilesTitleAndTray) {
  test::ScriptedGame g;
  test::WriteBoardFixtures(g.dir());
  DrawBoardBackdrop(*g);
  const Display& d = g.game->display;

  // The outer frames, partly off the screen, and the fill they leave.
  for (int x = 0; x < 640; ++x) ASSERT_EQ(d.GetPixel(x, 0), 14) << x;
  for (int y = 0; y < 480; ++y) ASSERT_EQ(d.GetPixel(0, y), 14) << y;
  for (int y = 1; y < 480; ++y) ASSERT_EQ(d.GetPixel(639, y), 10) << y;
  for (int x = 1; x < 640; ++x) ASSERT_EQ(d.GetPixel(x, 479), 10) << x;
  EXPECT_EQ(d.GetPixel(1, 1), 12);
  EXPECT_EQ(d.GetPixel(638, 478), 12);

  // The inner frame: colour 10 on its top and left, 14 on its right and bottom.
  for (int x = 34; x <= 606; ++x) ASSERT_EQ(d.GetPixel(x, 99), 10) << x;
  for (int y = 99; y <= 473; ++y) ASSERT_EQ(d.GetPixel(34, y), 10) << y;
  for (int y = 100; y <= 473; ++y) ASSERT_EQ(d.GetPixel(606, y), 14) << y;
  for (int x = 35; x <= 606; ++x) ASSERT_EQ(d.GetPixel(x, 473), 14) << x;
  EXPECT_EQ(d.GetPixel(605, 472), 12);  // between the last tile and the frame

  // 24 tiles from (35, 100) to (604, 471), the tray's slots over them, the title above.
  EXPECT_EQ(test::TraceCount(g.host, "open BACK.SPR"), 24);
  EXPECT_EQ(d.GetPixel(35, 100), 3);
  EXPECT_EQ(d.GetPixel(604, 471), 3);
  EXPECT_EQ(d.GetPixel(604, 100), 3);
  EXPECT_EQ(d.GetPixel(35, 471), 3);
  for (int k = 1; k <= 5; ++k) {
    const int x = 110 * k - 50;
    EXPECT_EQ(d.GetPixel(x, 340), k) << k;
    EXPECT_EQ(d.GetPixel(x + 84, 469), k) << k;
    EXPECT_EQ(d.GetPixel(x + 85, 400), 3) << k;  // a tile between the slots
  }
  EXPECT_EQ(d.GetPixel(114, 25), 13);
  EXPECT_EQ(d.GetPixel(525, 94), 13);
  EXPECT_EQ(d.GetPixel(526, 94), 12);
}

}  // namespace
}  // namespace ri3
