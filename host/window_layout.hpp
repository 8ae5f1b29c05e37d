#pragma once
// Where the picture goes in the window. No SDL here.

#include <cstdint>
#include <span>

#include "core/display.hpp"

namespace ri3 {

// The 640x480 picture's place in a window (in output pixels).
struct PictureRect {
  int x = 0, y = 0, w = kScreenWidth, h = kScreenHeight;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Whole-number scales where the window is big enough, else the largest 4:3 that fits; centred, the rest
// black.
PictureRect FitPicture(int windowWidth, int windowHeight);

// A window position as a screen position, clamped to the screen.
struct ScreenPoint {
  std::int16_t x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint WindowToScreen(const PictureRect& picture, int wx, int wy);

// The largest whole scale whose window fits a desktop area of the given size (1 when none does).
int DefaultScale(int desktopWidth, int desktopHeight);

}  // namespace ri3
