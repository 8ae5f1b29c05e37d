#include "scenes/face_composition.hpp"

#include <gtest/gtest.h>

#include "gfx/display.hpp"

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

}  // namespace
}  // namespace ri3
