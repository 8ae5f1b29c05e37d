#pragma once
// The window's icon: the game's own, drawn at build time from the SVG the desktop entry and the page use
// (assets/install/ri3plus.svg) on its 64-unit grid, so that it stays crisp.

#include <array>
#include <cstdint>

namespace ri3 {

inline constexpr int kWindowIconSize = 64;
// Rows from the top, each pixel 0xAARRGGBB, alpha not premultiplied.
extern const std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> kWindowIcon;

}  // namespace ri3
