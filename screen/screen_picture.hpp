#pragma once
// What a host shows at one moment as a picture of palette indices: the screen through its colour registers
// (or the text screen in its sixteen colours) with the mouse driver's arrow over it. Recordings are made of
// these; no platform code here.

#include <array>
#include <cstdint>
#include <vector>

#include "core/display.hpp"

namespace ri3 {

struct ScreenPicture {
  // The arrow's two colours follow the sixteen of the screen.
  static constexpr std::uint8_t kArrowOutline = 16, kArrowFill = 17;
  static constexpr int kColours = 18;

  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kScreenWidth * kScreenHeight);  // 0..17
  std::array<std::uint32_t, kColours> palette{};  // 0x00RRGGBB as the monitor shows each index
  bool arrow = false;                             // whether 16 and 17 occur in pixels

  // The colour shown at a pixel.
  std::uint32_t Colour(int x, int y) const {
    return palette[pixels[static_cast<std::size_t>(y * kScreenWidth + x)]];
  }
  friend bool operator==(const ScreenPicture&, const ScreenPicture&) = default;
};

// The picture a monitor showed of the display: graphics through the registers, text with the CP437 font as
// the window draws it (without the blinking cursor); with `arrow`, the arrow's tip at (arrowX, arrowY).
void ComposePicture(const Display& display, bool arrow, int arrowX, int arrowY, ScreenPicture& out);

}  // namespace ri3
