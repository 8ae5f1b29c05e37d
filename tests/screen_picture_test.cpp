// The picture a host shows, as indices and as true colour: the same colours either way, the arrow drawn by
// one piece of code for both.

#include "screen/screen_picture.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "screen/arrow_cursor.hpp"
#include "screen/screen_render.hpp"

namespace ri3 {
namespace {

std::vector<std::uint32_t> Colours(const ScreenPicture& p) {
  std::vector<std::uint32_t> out(p.pixels.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = p.palette[p.pixels[i]];
  return out;
}

TEST(ScreenPicture, IndicesShowWhatTheTrueColourPictureShows) {
  Display graphics;
  graphics.EnterGraphicsMode();
  for (int i = 0; i < 16; ++i) graphics.WriteRegister(i, (i * 5 + 1) & 63, (60 - i * 3) & 63, (i * 13) & 63);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) graphics.SetPixel(x, y, (x / 3 + y / 7) & 15);
  Display text;
  text.EnterTextMode();
  text.SetTextColours(14, 1);
  text.PrintLine("Found BOARD1C.SPR   All files existed.");
  text.SetTextColours(7, 0);
  text.PrintLine("\xB0\xB1\xB2 box drawing and blocks");

  struct Case {
    const char* what;
    const Display& display;
    bool arrow;
    int x, y;
  };
  const Case cases[] = {{"graphics", graphics, false, 0, 0},
                        {"graphics with the arrow", graphics, true, 300, 200},
                        {"the arrow at the corner", graphics, true, 635, 470},
                        {"text", text, false, 0, 0}};
  for (const auto& c : cases) {
    std::vector<std::uint32_t> want(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    RenderScreen(c.display, want);
    if (c.arrow) DrawArrowCursor(want, c.x, c.y);
    ScreenPicture picture;
    ComposePicture(c.display, c.arrow, c.x, c.y, picture);
    EXPECT_EQ(picture.arrow, c.arrow) << c.what;
    EXPECT_TRUE(Colours(picture) == want) << c.what;
  }
}

TEST(ScreenPicture, ArrowIsWhiteInBlackOverThePictureAndClippedAtTheEdges) {
  constexpr std::uint32_t kBack = 0x123456;
  auto at = [](const std::vector<std::uint32_t>& p, int x, int y) {
    return p[static_cast<std::size_t>(y * 640 + x)];
  };
  std::vector<std::uint32_t> picture(640 * 480, kBack);
  DrawArrowCursor(picture, 100, 200);
  EXPECT_EQ(at(picture, 100, 200), 0x000000u);  // the tip is the hot spot
  EXPECT_EQ(at(picture, 101, 205), 0xFFFFFFu);  // inside the arrow
  EXPECT_EQ(at(picture, 105, 205), 0x000000u);  // its right edge
  EXPECT_EQ(at(picture, 106, 205), kBack);
  EXPECT_EQ(at(picture, 101, 200), kBack);  // beside the tip: the picture shows through
  EXPECT_EQ(at(picture, 99, 205), kBack);
  EXPECT_EQ(at(picture, 100, 216), kBack);  // below the 16 rows

  std::vector<std::uint32_t> corner(640 * 480, kBack);
  DrawArrowCursor(corner, 636, 477);  // mostly off the bottom right
  EXPECT_EQ(at(corner, 636, 477), 0x000000u);
  EXPECT_EQ(at(corner, 637, 479), 0xFFFFFFu);
  DrawArrowCursor(corner, -5, -5);         // mostly off the top left
  EXPECT_EQ(at(corner, 0, 0), 0x000000u);  // row 5 of the arrow, its right edge
  EXPECT_EQ(at(corner, 0, 1), 0xFFFFFFu);
}

}  // namespace
}  // namespace ri3
