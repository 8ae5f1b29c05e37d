/*
 * Checks Display by the state it leaves behind: pixels, colour registers, text cells and the
 * cursor. The drawing tests first enter graphics mode, which clears the screen to colour 0, then
 * draw in a colour not yet on the screen and read it back with GetPixel or PixelsOf. Counting
 * every pixel of that colour catches stray pixels as well as missing ones. No Display is shared
 * between tests, so their order does not matter.
 */
#include "core/display.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace ri3 {
namespace {

std::set<std::pair<int, int>> PixelsOf(const Display& d, int colour) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (d.GetPixel(x, y) == colour) s.insert({x, y});
  return s;
}

TEST(Display, GraphicsModeClearsAndLoadsTheVgaDefaults) {
  auto d = std::make_unique<Display>();
  // Spoils register 3 first: if entering graphics mode did not reload it, its 1, 2, 3 would fail
  // the level check in the loop below.
  d->WriteRegister(3, 1, 2, 3);
  d->EnterGraphicsMode();
  EXPECT_EQ(d->mode(), DisplayMode::Graphics);
  EXPECT_TRUE(PixelsOf(*d, 0).size() == 640u * 480u);
  EXPECT_EQ(d->ReadRegister(6), (Rgb6{42, 21, 0}));    // brown
  EXPECT_EQ(d->ReadRegister(14), (Rgb6{63, 63, 21}));  // yellow
  EXPECT_EQ(d->ReadRegister(8), (Rgb6{21, 21, 21}));
  for (int i = 0; i < 16; ++i) {
    const Rgb6 c = d->ReadRegister(i);
    for (int v : {c.red, c.green, c.blue}) EXPECT_TRUE(v == 0 || v == 21 || v == 42 || v == 63);
  }
}

TEST(Display, RegistersKeepTheLowSixBits) {
  Display d;
  // Keeping six bits means value & 63: 69 gives 5, 255 gives 63, and -1, all bits set, also gives
  // 63.
  d.WriteRegister(2, 64 + 5, 255, -1);
  EXPECT_EQ(d.ReadRegister(2), (Rgb6{5, 63, 63}));
}

TEST(Display, LinesAreConnectedAndIncludeBothEnds) {
  const std::pair<int, int> cases[][2] = {{{10, 10}, {50, 23}}, {{50, 23}, {10, 10}},    {{5, 100}, {8, 160}},
                                          {{300, 5}, {300, 5}}, {{600, 400}, {20, 410}}, {{7, 7}, {40, 40}}};
  for (const auto& c : cases) {
    // A fresh display for each case, so the pixel count below covers one line only.
    auto d = std::make_unique<Display>();
    d->EnterGraphicsMode();
    d->Line(c[0].first, c[0].second, c[1].first, c[1].second, 9);
    const auto px = PixelsOf(*d, 9);
    EXPECT_TRUE(px.count(c[0]) && px.count(c[1]));
    // For (10, 10) to (50, 23) this is max(40, 13) + 1 = 41; the + 1 counts the starting pixel.
    const int expected = std::max(std::abs(c[1].first - c[0].first), std::abs(c[1].second - c[0].second)) + 1;
    EXPECT_EQ(static_cast<int>(px.size()), expected);  // one pixel per step along the major axis
    for (const auto& p : px) {
      // The start is exempt because the single-point case has no other pixel to be its neighbour.
      if (p == c[0]) continue;
      bool neighbour = false;
      for (const auto& q : px)
        if (q != p && std::abs(q.first - p.first) <= 1 && std::abs(q.second - p.second) <= 1)
          neighbour = true;
      EXPECT_TRUE(neighbour);
    }
  }
}

TEST(Display, DrawingIsClippedToTheScreen) {
  auto d = std::make_unique<Display>();
  d->EnterGraphicsMode();
  d->Box(0, 0, 640, 480, 14);  // right and bottom edges fall off the screen
  EXPECT_EQ(d->GetPixel(0, 0), 14);
  EXPECT_EQ(d->GetPixel(639, 0), 14);
  EXPECT_EQ(d->GetPixel(0, 479), 14);
  EXPECT_EQ(d->GetPixel(639, 479), 0);
  // The top row's 640 pixels plus the left column's 480, less the corner they share.
  EXPECT_EQ(PixelsOf(*d, 14).size(), 640u + 479u);
  d->FilledBox(-5, 470, 700, 900, 3);
  // Only rows 470 to 479 of the box are on the screen, each filled over its full width.
  EXPECT_EQ(PixelsOf(*d, 3).size(), 640u * 10u);
  // Runs along x == y, so it enters at (0, 0) and leaves after (479, 479).
  d->Line(-100, -100, 2000, 2000, 5);
  EXPECT_EQ(d->GetPixel(0, 0), 5);
  EXPECT_EQ(d->GetPixel(479, 479), 5);  // drawn over the box
  EXPECT_EQ(d->GetPixel(480, 479), 3);
  // The farthest corner, (639, 479), is about 413 from the centre, less than the radius of 441.
  d->Circle(317, 220, 441, 15);  // wholly around the screen: nothing shows
  EXPECT_TRUE(PixelsOf(*d, 15).empty());
  d->Circle(317, 220, 300, 15);  // only the arcs on the screen
  EXPECT_FALSE(PixelsOf(*d, 15).empty());
  d->SetPixel(-1, 5, 7);
  d->SetPixel(640, 5, 7);
  EXPECT_TRUE(PixelsOf(*d, 7).empty());
}

TEST(Display, CircleOutlineLiesAtTheRadius) {
  auto d = std::make_unique<Display>();
  d->EnterGraphicsMode();
  d->Circle(320, 240, 50, 4);
  const auto px = PixelsOf(*d, 4);
  EXPECT_TRUE(px.count({370, 240}) && px.count({270, 240}) && px.count({320, 190}) && px.count({320, 290}));
  for (const auto& [x, y] : px) {
    const double r = std::hypot(x - 320, y - 240);
    // Pixels sit on whole coordinates, so the distance can only be near 50, not exact.
    EXPECT_NEAR(r, 50.0, 0.75);
  }
}

TEST(Display, PatternLineTakesBitsFromBit15Down) {
  auto d = std::make_unique<Display>();
  d->EnterGraphicsMode();
  // A background other than 0 tells a pixel left alone from one written as 0.
  d->FilledBox(0, 0, 20, 0, 2);
  d->PatternLine(0, 0, 15, 0, 7, 0xA001);  // 1010 0000 0000 0001
  EXPECT_EQ(d->GetPixel(0, 0), 7);
  EXPECT_EQ(d->GetPixel(1, 0), 2);  // a 0 bit leaves the pixel
  EXPECT_EQ(d->GetPixel(2, 0), 7);
  EXPECT_EQ(d->GetPixel(3, 0), 2);
  EXPECT_EQ(d->GetPixel(15, 0), 7);
}

TEST(Display, TextPrintingMovesToTheNextRowAndScrolls) {
  Display d;
  d.EnterTextMode();
  d.SetTextColours(15, 1);
  d.PrintLine("Hello");
  EXPECT_EQ(d.cursorRow(), 2);
  EXPECT_EQ(d.cursorColumn(), 1);
  EXPECT_EQ(d.Cell(1, 1).character, 'H');
  // The foreground, 15, is in the low four bits and the background, 1, in the high four.
  EXPECT_EQ(d.Cell(1, 1).colour, 0x1F);
  d.PrintLine(std::string(80, 'x'));  // a full row: the cursor goes to the next row, not the one after
  EXPECT_EQ(d.cursorRow(), 3);
  d.LocateCursor(25, 1);
  d.PrintLine("bottom");
  EXPECT_EQ(d.cursorRow(), 25);
  EXPECT_EQ(d.Cell(24, 1).character, 'b');  // scrolled up one row
  // The row of x printed on row 2 has moved up to row 1, pushing Hello off the screen.
  EXPECT_EQ(d.Cell(1, 1).character, 'x');
  d.LocateCursor(3, 5);
  d.PrintLine("ab");
  EXPECT_EQ(d.Cell(3, 5).character, 'a');
  EXPECT_EQ(d.Cell(3, 7).character, ' ');  // printing does not clear the rest of the row
}

}  // namespace
}  // namespace ri3
