#include "scenes/face_composition.hpp"

#include "app/game.hpp"
#include "gfx/display.hpp"

namespace ri3 {

void SmoothFaceArea(Display& display) {
  for (int y = kSmoothTop; y <= kSmoothBottom; ++y) {
    for (int x = kSmoothLeft; x <= kSmoothRight; ++x) {
      const int sum = 3 * display.GetPixel(x, y) + display.GetPixel(x, y - 1) + display.GetPixel(x - 1, y) +
                      display.GetPixel(x, y + 1) + display.GetPixel(x + 1, y);
      // The nearest integer to sum / 7; a seventh is never exactly a half.
      display.SetPixel(x, y, (sum + 3) / 7);
    }
  }
}

}  // namespace ri3
