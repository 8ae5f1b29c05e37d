#include "host/window_layout.hpp"

#include <algorithm>
#include <cmath>

namespace ri3 {

PictureLayout LayPicture(int width, int height, Scaling scaling, bool fullscreen, double windowScale) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // The room's own shape decides which side the picture fills; the sizes in whole pixels, so that nothing is
  // lost to rounding.
  const bool widthDecides = static_cast<long long>(width) * kScreenHeight <= static_cast<long long>(height) * kScreenWidth;
  const double fit = widthDecides ? static_cast<double>(width) / kScreenWidth
                                  : static_cast<double>(height) / kScreenHeight;
  const int whole = widthDecides ? width / kScreenWidth : height / kScreenHeight;
  bool crisp = scaling == Scaling::kCrisp && whole >= 1 && whole / fit >= kCrispFill;
  if (crisp && fullscreen && whole <= windowScale && fit > windowScale) crisp = false;
  PictureLayout layout;
  PictureRect& r = layout.rect;
  if (crisp) {
    r.w = kScreenWidth * whole;
    r.h = kScreenHeight * whole;
  } else if (widthDecides) {
    r.w = width;
    r.h = std::max(width * kScreenHeight / kScreenWidth, 1);
  } else {
    r.h = height;
    r.w = std::max(height * kScreenWidth / kScreenHeight, 1);
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  const bool wholeSize = r.w % kScreenWidth == 0 && r.h == r.w / kScreenWidth * kScreenHeight;
  layout.drawing = wholeSize ? Drawing::kCrisp : fit < 1 ? Drawing::kSmooth : Drawing::kSharp;
  layout.enlarge = layout.drawing == Drawing::kSharp ? whole + 1 : 1;
  layout.windowScale = fullscreen ? windowScale : crisp ? whole : fit;
  return layout;
}

std::vector<StepSize> DrawingSteps(const PictureLayout& layout) {
  std::vector<StepSize> steps;
  const PictureRect& r = layout.rect;
  if (layout.drawing == Drawing::kSharp) {
    steps.push_back({kScreenWidth * layout.enlarge, kScreenHeight * layout.enlarge});
  } else if (layout.drawing == Drawing::kSmooth) {
    // From the largest halving down: each step at least half the one before, 640x480 first.
    int k = 0;
    while ((r.w << (k + 1)) < kScreenWidth) ++k;
    for (; k >= 1; --k) steps.push_back({r.w << k, r.h << k});
  }
  return steps;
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

OutputPoint ScreenToWindow(const PictureRect& picture, ScreenPoint point) {
  // The middle of the square: (2p + 1) / 2 screen pixels in, as output pixels.
  auto map = [](int p, int origin, int size, int pixels) {
    return origin + static_cast<int>((static_cast<long long>(2 * p + 1) * size) / (2LL * pixels));
  };
  return {map(point.x, picture.x, picture.w, kScreenWidth), map(point.y, picture.y, picture.h, kScreenHeight)};
}

int DefaultScale(int desktopWidth, int desktopHeight) {
  return std::max(1, std::min(desktopWidth / kScreenWidth, desktopHeight / kScreenHeight));
}

}  // namespace ri3
