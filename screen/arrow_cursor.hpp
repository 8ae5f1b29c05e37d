#pragma once
// The mouse driver's arrow, drawn by the hosts over the picture they show (never into screen memory): white
// with a black outline, its tip the hot spot. One shape for every host and for recordings.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/display.hpp"

namespace ri3 {

// 'X' black outline, '.' white, blank: the picture shows through.
inline constexpr std::array<std::string_view, 16> kArrowShape = {
    "X",         "XX",         "X.X",         "X..X",    "X...X",    "X....X",   "X.....X",   "X......X",
    "X.......X", "X........X", "X.....XXXXX", "X..X..X", "X.X X..X", "XX  X..X", "     X..X", "      XX",
};
inline constexpr int kArrowWidth = 11, kArrowHeight = 16;

// Draws the arrow with its tip at (x, y) over a 640x480 picture, clipped at the edges, in the two given pixel
// values.
template <typename Pixel>
void DrawArrow(std::span<Pixel> picture, int x, int y, Pixel outline, Pixel fill) {
  for (int row = 0; row < kArrowHeight; ++row) {
    const int py = y + row;
    if (py < 0 || py >= kScreenHeight) continue;
    const std::string_view line = kArrowShape[static_cast<std::size_t>(row)];
    for (int column = 0; column < static_cast<int>(line.size()); ++column) {
      const int px = x + column;
      const char c = line[static_cast<std::size_t>(column)];
      if (px < 0 || px >= kScreenWidth || c == ' ') continue;
      picture[static_cast<std::size_t>(py * kScreenWidth + px)] = c == '.' ? fill : outline;
    }
  }
}

// Over a picture of 0x00RRGGBB pixels.
inline void DrawArrowCursor(std::span<std::uint32_t> picture, int x, int y) {
  DrawArrow<std::uint32_t>(picture, x, y, 0x000000u, 0xFFFFFFu);
}

}  // namespace ri3
