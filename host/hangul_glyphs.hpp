#pragma once
// The 16x16 glyphs of the Hangul syllables and compatibility jamo for the window's notices in Korean (the
// game's own Hangul is its data set's font, never these), made from Unifont at build time.

#include <array>
#include <cstddef>
#include <cstdint>

namespace ri3 {

inline constexpr char32_t kFirstHangulSyllable = 0xAC00, kLastHangulSyllable = 0xD7A3;
inline constexpr char32_t kFirstHangulJamo = 0x3131, kLastHangulJamo = 0x318E;
inline constexpr std::size_t kHangulSyllables = kLastHangulSyllable - kFirstHangulSyllable + 1;
inline constexpr std::size_t kNoticeHangulCount = kHangulSyllables + (kLastHangulJamo - kFirstHangulJamo + 1);

// The syllables in order, then the jamo; each 16 rows, bit 15 the leftmost pixel.
extern const std::array<std::array<std::uint16_t, 16>, kNoticeHangulCount> kNoticeHangul;

}  // namespace ri3
