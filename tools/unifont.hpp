#pragma once
// Reading GNU Unifont's .hex files: one glyph a line, "XXXX:" then 32 (8x16) or 64 (16x16) hex digits.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>

namespace ri3::tools {

struct UnifontGlyph {
  int width = 8;                         // 8 or 16
  std::array<std::uint16_t, 16> rows{};  // bit 15 is the leftmost pixel (an 8-wide glyph uses bits 15..8)
};

// All glyphs of the file by code point; throws std::runtime_error when it cannot be read.
std::map<char32_t, UnifontGlyph> ReadUnifontHex(const std::filesystem::path& path);

// The Unicode character that code page 437 shows for each byte (0 is shown blank).
extern const std::array<char32_t, 256> kCp437ToUnicode;

// A glyph narrowed to 8 columns, row r in bits 7..0 (bit 7 leftmost). Wide glyphs keep a pixel where either
// of two neighbouring columns has one.
std::array<std::uint8_t, 16> NarrowGlyph(const UnifontGlyph& glyph);

}  // namespace ri3::tools
