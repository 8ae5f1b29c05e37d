/*
 * Fits the 640x480 picture into a window and maps window positions back onto the screen, for which
 * WindowToScreen needs the rectangle that FitPicture gave for the same window.
 */
#include "host/window_layout.hpp"

#include <algorithm>

namespace ri3 {

PictureRect FitPicture(int windowWidth, int windowHeight) {
  PictureRect r;
  // An 800x600 window gives 1, so the picture stays 640x480 at (80, 60); a 500x480 window gives 0
  // and falls through to 500x375.
  const int whole = std::min(windowWidth / kScreenWidth, windowHeight / kScreenHeight);
  if (whole >= 1) {
    r.w = kScreenWidth * whole;
    r.h = kScreenHeight * whole;
  } else if (windowWidth * 3 <= windowHeight * 4) {  // narrower than 4:3: the width decides
    r.w = std::max(windowWidth, 1);
    r.h = std::max(windowWidth * 3 / 4, 1);
  } else {
    r.h = std::max(windowHeight, 1);
    r.w = std::max(windowHeight * 4 / 3, 1);
  }
  r.x = (windowWidth - r.w) / 2;
  r.y = (windowHeight - r.h) / 2;
  return r;
}

ScreenPoint WindowToScreen(const PictureRect& picture, int wx, int wy) {
  // Floor division, so the letterbox left of and above the picture maps below 0 before the clamp.
  auto map = [](int w, int origin, int size, int pixels) {
    // Divides by size below, which FitPicture keeps at 1 or more even for an empty window.
    const long long offset = static_cast<long long>(w - origin) * pixels;
    long long p = offset / size;
    if (offset < 0 && offset % size != 0) --p;
    return static_cast<std::int16_t>(std::clamp<long long>(p, 0, pixels - 1));
  };
  return {map(wx, picture.x, picture.w, kScreenWidth), map(wy, picture.y, picture.h, kScreenHeight)};
}

int DefaultScale(int desktopWidth, int desktopHeight) {
  return std::max(1, std::min(desktopWidth / kScreenWidth, desktopHeight / kScreenHeight));
}

}  // namespace ri3
