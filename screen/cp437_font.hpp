#pragma once
// The 8x16 glyphs of code page 437 for the text screen, made from Unifont at build time.

#include <array>
#include <cstdint>

namespace ri3 {

// Glyph c, row r (0 = top) is byte 16 * c + r; bit 7 is the leftmost pixel.
extern const std::array<std::uint8_t, 4096> kCp437Font;

}  // namespace ri3
