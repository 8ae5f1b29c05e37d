#include "host/window_layout.hpp"
#include "screen/arrow_cursor.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace ri3 {
namespace {

TEST(WindowLayout, PictureKeepsFourThreeAndWholeScalesWhereTheyFit) {
  struct Case {
    int w, h;
    PictureRect expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1600, 960, {160, 0, 1280, 960}},    // wider: black bars left and right
      {1920, 1080, {320, 60, 1280, 960}},  // 2.25 times the height: scale 2, not a blurred 2.25
      {700, 500, {30, 10, 640, 480}},     {320, 480, {0, 120, 320, 240}},  // smaller than 640x480: fit, 4:3
      {800, 300, {200, 0, 400, 300}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitPicture(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(WindowLayout, PointerMapsThroughScaleAndLetterboxAndIsClamped) {
  const PictureRect scale2{160, 0, 1280, 960};
  struct Case {
    PictureRect picture;
    int wx, wy;
    ScreenPoint expected;
  };
  const Case cases[] = {
      {scale2, 160, 0, {0, 0}},
      {scale2, 361, 301, {100, 150}},
      {scale2, 1439, 959, {639, 479}},
      {scale2, 159, 10, {0, 5}},  // in the left bar: clamped to column 0
      {scale2, 50, 500, {0, 250}},
      {scale2, 1599, 1200, {639, 479}},
      {scale2, -30, -30, {0, 0}},
      {{200, 0, 400, 300}, 599, 299, {638, 478}},  // a picture smaller than 640x480
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowToScreen(c.picture, c.wx, c.wy), c.expected) << c.wx << "," << c.wy;
}

// At whole scales the window offers (1, 2, 3 and 4, alone and between bars), the first and the last window
// pixel of a game pixel map to it and the pixels just outside to its neighbours: the face shape board's widen
// column (352..378, rows 192..295) and the screen's edges.
TEST(WindowLayout, EachGamePixelsFirstAndLastWindowPixelMapToIt) {
  struct Case {
    PictureRect picture;
    int scale;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, 1},    {{100, 40, 640, 480}, 1}, {{0, 0, 1280, 960}, 2},    {{160, 0, 1280, 960}, 2},
      {{0, 60, 1920, 1440}, 3}, {{7, 3, 1920, 1440}, 3},  {{0, 100, 2560, 1920}, 4},
  };
  for (const Case& c : cases) {
    const PictureRect& p = c.picture;
    for (const int g : {0, 352, 378, 639}) {
      const int first = p.x + g * c.scale, last = first + c.scale - 1;
      EXPECT_EQ(WindowToScreen(p, first, p.y).x, g) << "column " << g << "'s first, scale " << c.scale;
      EXPECT_EQ(WindowToScreen(p, last, p.y).x, g) << "column " << g << "'s last, scale " << c.scale;
      if (g > 0) {
        EXPECT_EQ(WindowToScreen(p, first - 1, p.y).x, g - 1) << "before column " << g;
      }
      if (g < kScreenWidth - 1) {
        EXPECT_EQ(WindowToScreen(p, last + 1, p.y).x, g + 1) << "beyond column " << g;
      }
    }
    for (const int g : {0, 192, 295, 479}) {
      const int first = p.y + g * c.scale, last = first + c.scale - 1;
      EXPECT_EQ(WindowToScreen(p, p.x, first).y, g) << "row " << g << "'s first, scale " << c.scale;
      EXPECT_EQ(WindowToScreen(p, p.x, last).y, g) << "row " << g << "'s last, scale " << c.scale;
      if (g > 0) {
        EXPECT_EQ(WindowToScreen(p, p.x, first - 1).y, g - 1) << "before row " << g;
      }
      if (g < kScreenHeight - 1) {
        EXPECT_EQ(WindowToScreen(p, p.x, last + 1).y, g + 1) << "beyond row " << g;
      }
    }
  }
}

TEST(WindowLayout, DefaultScaleIsTheLargestWholeScaleThatFits) {
  EXPECT_EQ(DefaultScale(1920, 1440), 3);
  EXPECT_EQ(DefaultScale(3840, 2120), 4);  // a 4K desktop with a title bar's room taken off
  EXPECT_EQ(DefaultScale(3840, 1919), 3);  // ... and one whose panel takes a little more
  EXPECT_EQ(DefaultScale(7680, 4280), 8);  // 8K
  EXPECT_EQ(DefaultScale(2560, 1440), 3);  // the height decides
  EXPECT_EQ(DefaultScale(1920, 2400), 3);  // a portrait screen: the width decides
  EXPECT_EQ(DefaultScale(1920, 1400), 2);
  EXPECT_EQ(DefaultScale(1280, 960), 2);
  EXPECT_EQ(DefaultScale(1279, 1000), 1);
  EXPECT_EQ(DefaultScale(600, 400), 1);  // too small even for 1: still 1
  EXPECT_EQ(DefaultScale(0, 0), 1);
}

}  // namespace
}  // namespace ri3
