#include "scenes/face_composition.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/display.hpp"
#include "core/game.hpp"
#include "tests/support/scene_data_dir.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

Display GraphicsScreen(int colour) {
  Display display;
  display.EnterGraphicsMode();
  display.FilledBox(0, 0, 639, 479, colour);
  return display;
}

TEST(Smoothing, SingleBrightPixelSpreadsInScanOrder) {
  Display display = GraphicsScreen(0);
  display.SetPixel(330, 220, 15);
  SmoothFaceArea(display);
  // Above and left are computed first (15 / 7 -> 2); the pixel then sees them ((45 + 2 + 2) / 7 -> 7);
  // right and below see its new 7 (7 / 7 -> 1).
  const struct {
    int x, y, colour;
  } expected[] = {{330, 219, 2}, {329, 220, 2}, {330, 220, 7}, {331, 220, 1}, {330, 221, 1}};
  for (const auto& e : expected) EXPECT_EQ(display.GetPixel(e.x, e.y), e.colour) << e.x << "," << e.y;
  int nonZero = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) nonZero += display.GetPixel(x, y) != 0;
  EXPECT_EQ(nonZero, 5);
}

// The rectangle's first and last pixels, by their coordinates: a bright pixel at each corner is smoothed like
// any other, and what lies beyond the corner is never written.
TEST(Smoothing, TheCornersOfTheRectangleAreSmoothedAndNothingBeyond) {
  const struct {
    int x, y;
    std::vector<std::array<int, 3>> expected;  // x, y, colour after the smoothing
  } cases[] = {
      // Nothing above or to the left is smoothed before it: 45 / 7 -> 6; right and below then see 6.
      {282, 174, {{282, 174, 6}, {283, 174, 1}, {282, 175, 1}, {281, 174, 0}, {282, 173, 0}}},
      // Above and left come first (2 each): (45 + 4) / 7 -> 7; right and below lie outside and stay 0.
      {380, 274, {{380, 274, 7}, {379, 274, 2}, {380, 273, 2}, {381, 274, 0}, {380, 275, 0}}},
      // One smoothed neighbour before it (2), one outside: 47 / 7 -> 7.
      {380, 174, {{380, 174, 7}, {379, 174, 2}, {381, 174, 0}, {380, 175, 1}}},
      {282, 274, {{282, 274, 7}, {282, 273, 2}, {283, 274, 1}, {282, 275, 0}}},
  };
  for (const auto& c : cases) {
    Display display = GraphicsScreen(0);
    display.SetPixel(c.x, c.y, 15);
    SmoothFaceArea(display);
    for (const auto& [x, y, colour] : c.expected)
      EXPECT_EQ(display.GetPixel(x, y), colour)
          << "bright pixel at " << c.x << "," << c.y << ": " << x << "," << y;
  }
}

TEST(Smoothing, UniformAreaStays) {
  for (int colour : {0, 9, 15}) {
    Display display = GraphicsScreen(colour);
    SmoothFaceArea(display);
    EXPECT_EQ(display.pixels(), GraphicsScreen(colour).pixels()) << colour;
  }
}

TEST(Smoothing, BorderIsReadButNeverWritten) {
  Display display = GraphicsScreen(14);
  display.FilledBox(kSmoothLeft, kSmoothTop, kSmoothRight, kSmoothBottom, 0);
  SmoothFaceArea(display);
  for (int x = kSmoothLeft - 1; x <= kSmoothRight + 1; ++x) {
    EXPECT_EQ(display.GetPixel(x, kSmoothTop - 1), 14);
    EXPECT_EQ(display.GetPixel(x, kSmoothBottom + 1), 14);
  }
  for (int y = kSmoothTop - 1; y <= kSmoothBottom + 1; ++y) {
    EXPECT_EQ(display.GetPixel(kSmoothLeft - 1, y), 14);
    EXPECT_EQ(display.GetPixel(kSmoothRight + 1, y), 14);
  }
  // The corner sees the border above and to the left: 28 / 7; its right neighbour sees 14 above and the
  // new 4.
  EXPECT_EQ(display.GetPixel(kSmoothLeft, kSmoothTop), 4);
  EXPECT_EQ(display.GetPixel(kSmoothLeft + 1, kSmoothTop), 3);
  EXPECT_EQ(display.GetPixel(330, 220), 0);
}

void ChooseAll(Game& game, int b2, int b3, int b4, int b5, int b6, int v2, int v3, int v6) {
  game.faceSelection = {static_cast<std::int16_t>(b2), static_cast<std::int16_t>(b3),
                        static_cast<std::int16_t>(b4), static_cast<std::int16_t>(b5),
                        static_cast<std::int16_t>(b6), static_cast<std::int16_t>(v2),
                        static_cast<std::int16_t>(v3), static_cast<std::int16_t>(v6)};
}

TEST(Composition, OpensTheLayersInOrderAndSkipsBoardSixForChoiceFive) {
  const struct {
    int board6Choice, v2, v3, v6;
    std::vector<std::string> opened;
  } cases[] = {
      {5,
       0,
       0,
       1,
       {"DATA1.BSP", "DATA1.SPR", "DATA3.BSP", "DATA3A.SPR", "DATA4.BSP", "DATA4.SPR", "DATA5.BSP",
        "DATA5.SPR", "DATA2.BSP", "DATA2A.SPR"}},
      {3,
       1,
       1,
       1,
       {"DATA1.BSP", "DATA1.SPR", "DATA3.BSP", "DATA3B.SPR", "DATA4.BSP", "DATA4.SPR", "DATA5.BSP",
        "DATA5.SPR", "DATA6B.BSP", "DATA6B.SPR", "DATA2.BSP", "DATA2B.SPR"}},
      {4,
       0,
       0,
       0,
       {"DATA1.BSP", "DATA1.SPR", "DATA3.BSP", "DATA3A.SPR", "DATA4.BSP", "DATA4.SPR", "DATA5.BSP",
        "DATA5.SPR", "DATA6A.BSP", "DATA6A.SPR", "DATA2.BSP", "DATA2A.SPR"}},
  };
  test::SceneDataDir data;
  for (const auto& c : cases) {
    test::TestGame g{data.path()};
    ChooseAll(*g, 2, 3, 4, 5, c.board6Choice, c.v2, c.v3, c.v6);
    ComposeFace(*g);
    EXPECT_EQ(test::OpenedFiles(g.host.trace), c.opened) << "board 6 choice " << c.board6Choice;
  }
}

// Parts as large as the real ones, one colour each, so the middle of the face stays uniform under the filter.
std::string Part(int height, int colour) {
  return test::BankFile(kPartBankN, kPartBankK, 68, height, (colour + 15) & 15);
}

TEST(Composition, MasksAreAndedAndSpritesXoredLayerOnLayer) {
  test::SceneDataDir data;
  for (const char* mask : {"DATA1.BSP", "DATA3.BSP", "DATA4.BSP", "DATA5.BSP", "DATA6A.BSP"})
    data.Put(mask, Part(96, 15));
  data.Put("DATA1.SPR", Part(96, 1));
  data.Put("DATA3A.SPR", Part(96, 2));
  data.Put("DATA4.SPR", Part(96, 4));
  data.Put("DATA5.SPR", Part(70, 0));
  data.Put("DATA6A.SPR", Part(93, 0));
  data.Put("DATA2A.SPR", Part(96, 8));
  const struct { int topMask, expected; } cases[] = {{15, 1 ^ 2 ^ 4 ^ 8}, {0, 8}, {6, ((1 ^ 2 ^ 4) & 6) ^ 8}};
  for (const auto& c : cases) {
    data.Put("DATA2.BSP", Part(96, c.topMask));
    test::TestGame g{data.path()};
    ChooseAll(*g, 1, 1, 1, 1, 1, 0, 0, 0);
    ComposeFace(*g);
    EXPECT_EQ(g.game->display.GetPixel(320, 230), c.expected) << "top mask " << c.topMask;
  }
}

}  // namespace
}  // namespace ri3
