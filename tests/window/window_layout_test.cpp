#include "host/arrow_cursor.hpp"
#include "host/window_layout.hpp"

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

TEST(WindowLayout, DefaultScaleIsTheLargestOfOneTwoThreeThatFits) {
  EXPECT_EQ(DefaultScale(1920, 1440), 3);
  EXPECT_EQ(DefaultScale(3840, 2100), 3);  // never more than 3
  EXPECT_EQ(DefaultScale(1920, 1400), 2);
  EXPECT_EQ(DefaultScale(1280, 960), 2);
  EXPECT_EQ(DefaultScale(1279, 1000), 1);
  EXPECT_EQ(DefaultScale(600, 400), 1);  // too small even for 1: still 1
}

TEST(WindowLayout, ArrowIsWhiteInBlackOverThePictureAndClippedAtTheEdges) {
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
