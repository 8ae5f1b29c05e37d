#include "scenes/shaded_face.hpp"

#include <cmath>
#include <random>

#include "app/game.hpp"
#include "gfx/display.hpp"

namespace ri3 {

int ChooseBandVariant(std::uint32_t secondsSinceMidnight) {
  std::mt19937 generator(secondsSinceMidnight);
  // The top bit of a 32-bit draw: exactly even, and the same on every standard library.
  return 1 + static_cast<int>(generator() >> 31);
}

int ProfileOffset(int width, int angle) {
  return static_cast<int>(std::nearbyint(width * std::sin(angle * 3.1415926 / 180)));
}

int AngleColour(int angle) {
  if (angle <= -60) return 14;
  if (angle <= -45) return 13;
  if (angle <= 44) return 12;
  if (angle <= 59) return 11;
  return 10;
}

void DrawProfileRow(Display& display, int row, int width) {
  for (int angle = -90; angle <= 90; ++angle)
    display.SetPixel(kFaceCentreX + ProfileOffset(width, angle), kFaceTopY + row, AngleColour(angle));
}

}  // namespace ri3
