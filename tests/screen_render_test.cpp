#include "screen/screen_render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ri3 {
namespace {

std::uint32_t Shown(int r, int g, int b) {
  // Rounded to nearest in floating point: 32 gives 129.52 and so 130, where cutting off would give
  // 129.
  auto e = [](int v) { return static_cast<std::uint32_t>(std::lround(v * 255.0 / 63.0)); };
  return e(r) << 16 | e(g) << 8 | e(b);
}

TEST(ScreenRender, SixBitComponentsAreShownAsRoundedEightBit) {
  const int cases[][2] = {{0, 0}, {1, 4}, {21, 85}, {32, 130}, {42, 170}, {62, 251}, {63, 255}};
  for (const auto& c : cases) EXPECT_EQ(Expand6(c[0]), c[1]) << c[0];
}

TEST(ScreenRender, EveryPixelGoesThroughItsColourRegister) {
  Display display;
  display.EnterGraphicsMode();
  // Red alone runs 3, 7, .. 63 and differs for every index, so a pixel looked up in the wrong
  // register cannot match by chance.
  for (int i = 0; i < 16; ++i) display.WriteRegister(i, (i * 4 + 3) & 63, (63 - i * 3) & 63, (i * 11) & 63);
  // Every index at every position modulo 16 and across row ends, so no run of pixels is converted alike.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) display.SetPixel(x, y, (x * 7 + y * 3 + x / 16) & 15);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(display, out);
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const int i = display.GetPixel(x, y);
      const std::uint32_t expected = Shown((i * 4 + 3) & 63, (63 - i * 3) & 63, (i * 11) & 63);
      // The mismatch is tested first, so wrong counts every bad pixel while only the first three
      // are reported one by one.
      if (out[static_cast<std::size_t>(y * kScreenWidth + x)] != expected && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " of colour " << i;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(ScreenRender, ABandOfRowsIsTheWholePicturesRowsAndLeavesTheRest) {
  Display graphics;
  graphics.EnterGraphicsMode();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) graphics.SetPixel(x, y, (x + y * 5) & 15);
  Display text;
  text.EnterTextMode();
  for (int row = 0; row < 25; ++row) text.PrintLine("Band " + std::to_string(row) + " of the text screen");
  constexpr std::uint32_t kUntouched = 0xABCDEF;
  // Bands starting on a row the text screen shows twice (row 1 repeats row 0), at the top and at the bottom.
  const int bands[][2] = {{1, 1}, {0, 7}, {100, 50}, {473, 7}};
  for (const Display* display : {&graphics, &text}) {
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    RenderScreen(*display, whole);
    for (const auto& [first, count] : bands) {
      // Filled beforehand, so a write outside the band shows as a changed pixel.
      std::vector<std::uint32_t> out(whole.size(), kUntouched);
      RenderScreenRows(*display, out, first, count);
      int wrong = 0;
      for (int y = 0; y < kScreenHeight; ++y) {
        const bool inBand = y >= first && y < first + count;
        for (int x = 0; x < kScreenWidth; ++x) {
          const auto i = static_cast<std::size_t>(y * kScreenWidth + x);
          if (out[i] != (inBand ? whole[i] : kUntouched)) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << (display == &text ? "text" : "graphics") << " rows " << first << " +" << count;
    }
  }
}

}  // namespace
}  // namespace ri3
