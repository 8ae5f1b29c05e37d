#include "host/window_layout.hpp"
#include "screen/arrow_cursor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ri3 {
namespace {

TEST(WindowLayout, CrispAtAWholeScaleThatFillsMostOfTheRoomElseSharpOrSmoothFillingIt) {
  constexpr auto kC = Drawing::kCrisp, kSh = Drawing::kSharp, kSm = Drawing::kSmooth;
  struct Case {
    int w, h;
    Scaling scaling;
    bool fullscreen;
    double windowScale;
    PictureRect expected;
    Drawing drawing;
    int enlarge;
  };
  constexpr Scaling kCrisp = Scaling::kCrisp, kFit = Scaling::kFit;
  const Case cases[] = {
      {640, 480, kCrisp, false, 1, {0, 0, 640, 480}, kC, 1},
      {1280, 960, kCrisp, false, 2, {0, 0, 1280, 960}, kC, 1},
      {1600, 960, kCrisp, false, 2, {160, 0, 1280, 960}, kC, 1},  // wider: black bars left and right
      {700, 500, kCrisp, false, 1, {30, 10, 640, 480}, kC, 1},     // 1 of 1.04: crisp
      // 1366x768, 1280x800, 1440x900, 1600x900 in full screen: 1x would fill 63 % or less; sharp, 1.6x
      // enlarged to 2x and smoothed down.
      {1366, 768, kCrisp, true, 1, {171, 0, 1024, 768}, kSh, 2},
      {1280, 800, kCrisp, true, 1, {107, 0, 1066, 800}, kSh, 2},
      {1440, 900, kCrisp, true, 1, {120, 0, 1200, 900}, kSh, 2},
      {1600, 900, kCrisp, true, 1, {200, 0, 1200, 900}, kSh, 2},
      {1920, 1080, kCrisp, true, 1, {320, 60, 1280, 960}, kC, 1},  // 2 of 2.25 fills 89 %: crisp
      {1920, 1080, kFit, true, 1, {240, 0, 1440, 1080}, kSh, 3},
      {1920, 1200, kCrisp, true, 1, {320, 120, 1280, 960}, kC, 1},
      {3840, 2160, kCrisp, true, 1, {640, 120, 2560, 1920}, kC, 1},
      {3840, 2160, kFit, true, 1, {480, 0, 2880, 2160}, kSh, 5},
      // A window at 2x of a 1920x1080 screen going full screen: 2x again would not be larger; sharp.
      {1920, 1080, kCrisp, true, 2, {240, 0, 1440, 1080}, kSh, 3},
      {1920, 1080, kCrisp, false, 2, {320, 60, 1280, 960}, kC, 1},  // the same room as a window: crisp
      {1000, 750, kFit, false, 1, {0, 0, 1000, 750}, kSh, 2},
      {1280, 960, kFit, false, 1, {0, 0, 1280, 960}, kC, 1},  // Fit at a whole scale is that scale
      // Smaller than 640x480: smoothed, the largest 4:3 that fits.
      {500, 400, kCrisp, false, 1, {0, 12, 500, 375}, kSm, 1},
      {320, 480, kCrisp, false, 1, {0, 120, 320, 240}, kSm, 1},
      {800, 300, kCrisp, false, 1, {200, 0, 400, 300}, kSm, 1},
  };
  for (const Case& c : cases) {
    const PictureLayout layout = LayPicture(c.w, c.h, c.scaling, c.fullscreen, c.windowScale);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(layout.rect, c.expected) << what;
    EXPECT_EQ(layout.drawing, c.drawing) << what;
    EXPECT_EQ(layout.enlarge, c.enlarge) << what;
  }
}

TEST(WindowLayout, TheWindowsScaleIsRememberedOutsideFullScreenOnly) {
  EXPECT_EQ(LayPicture(1280, 960, Scaling::kCrisp, false, 1).windowScale, 2);
  EXPECT_EQ(LayPicture(1000, 750, Scaling::kCrisp, false, 1).windowScale, 1000.0 / 640);
  EXPECT_EQ(LayPicture(3840, 2160, Scaling::kCrisp, true, 2).windowScale, 2);
}

TEST(WindowLayout, EachStepOfTheDrawingAtLeastHalvesNothing) {
  // Sharp: one enlarged picture; Smooth: halvings while the picture is less than half the step before.
  EXPECT_EQ(DrawingSteps(LayPicture(1366, 768, Scaling::kCrisp, true, 1)), (std::vector<StepSize>{{1280, 960}}));
  EXPECT_EQ(DrawingSteps(LayPicture(1280, 960, Scaling::kCrisp, false, 1)), std::vector<StepSize>{});
  EXPECT_EQ(DrawingSteps(LayPicture(500, 400, Scaling::kCrisp, false, 1)), std::vector<StepSize>{});
  EXPECT_EQ(DrawingSteps(LayPicture(320, 240, Scaling::kCrisp, false, 1)), std::vector<StepSize>{});
  EXPECT_EQ(DrawingSteps(LayPicture(300, 225, Scaling::kCrisp, false, 1)), (std::vector<StepSize>{{600, 450}}));
  EXPECT_EQ(DrawingSteps(LayPicture(150, 113, Scaling::kCrisp, false, 1)),
            (std::vector<StepSize>{{600, 448}, {300, 224}}));
  for (const int w : {1, 7, 100, 159, 160, 161, 319, 320, 321, 639}) {
    const PictureLayout layout = LayPicture(w, w * 3 / 4 + 1, Scaling::kCrisp, false, 1);
    int before = kScreenWidth, beforeH = kScreenHeight;
    std::vector<StepSize> steps = DrawingSteps(layout);
    steps.push_back({layout.rect.w, layout.rect.h});
    for (const StepSize& s : steps) {
      EXPECT_GE(2 * s.w, before) << w;
      EXPECT_GE(2 * s.h, beforeH) << w;
      EXPECT_LT(s.w, before) << w;
      before = s.w;
      beforeH = s.h;
    }
  }
}

// At a game pixel a window pixel or more.
TEST(WindowLayout, ThePointersStartMapsBackToItsOwnPosition) {
  for (const PictureRect& p : {PictureRect{0, 0, 640, 480}, PictureRect{171, 0, 1024, 768},
                               PictureRect{320, 60, 1280, 960}})
    for (const ScreenPoint s : {ScreenPoint{320, 240}, ScreenPoint{0, 0}, ScreenPoint{639, 479}}) {
      const OutputPoint o = ScreenToWindow(p, s);
      EXPECT_EQ(WindowToScreen(p, o.x, o.y), s) << p.w << ": " << s.x << "," << s.y;
    }
  EXPECT_EQ(ScreenToWindow({320, 60, 1280, 960}, {320, 240}), (OutputPoint{961, 541}));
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
