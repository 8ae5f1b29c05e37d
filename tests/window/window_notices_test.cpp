#include "host/window_notices.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "screen/cp437_font.hpp"

namespace ri3 {
namespace {

using namespace std::chrono_literals;
using Clock = WindowNotices::Clock;

TEST(WindowNotices, ANoticePassesTheRecordingMarkThePauseAndTheHintStayUntilTurnedOff) {
  WindowNotices notices;
  const Clock::time_point t0{1000s};
  EXPECT_EQ(notices.Now(t0), WindowNotices::Showing{});
  EXPECT_EQ(notices.NextChange(t0), Clock::time_point::max());

  notices.Notice("Screenshot saved: /p/a.png", t0);
  EXPECT_EQ(notices.Now(t0).notice, "Screenshot saved: /p/a.png");
  EXPECT_EQ(notices.Now(t0 + WindowNotices::kNoticeTime - 1ms).notice, "Screenshot saved: /p/a.png");
  EXPECT_EQ(notices.NextChange(t0 + 1s), t0 + WindowNotices::kNoticeTime);
  EXPECT_EQ(notices.Now(t0 + WindowNotices::kNoticeTime).notice, "");
  EXPECT_EQ(notices.NextChange(t0 + WindowNotices::kNoticeTime), Clock::time_point::max());
  EXPECT_GE(WindowNotices::kNoticeTime, 2s);  // long enough to read a path
  EXPECT_LE(WindowNotices::kNoticeTime, 8s);  // "a few seconds"

  // A new notice takes the old one's place, and its own time.
  notices.Notice("one", t0);
  notices.Notice("two", t0 + 3s);
  EXPECT_EQ(notices.Now(t0 + 3s + WindowNotices::kNoticeTime - 1ms).notice, "two");

  notices.Recording(true);
  notices.Hint(true);
  const auto later = t0 + 1000s;
  EXPECT_EQ(notices.Now(later), (WindowNotices::Showing{"", true, true}));
  EXPECT_EQ(notices.NextChange(later), Clock::time_point::max());
  notices.Recording(false);
  EXPECT_EQ(notices.Now(later), (WindowNotices::Showing{"", false, true}));
  notices.Hint(false);
  EXPECT_EQ(notices.Now(later), WindowNotices::Showing{});
  notices.Paused(true);
  EXPECT_EQ(notices.Now(later), (WindowNotices::Showing{"", false, false, true}));
  EXPECT_EQ(notices.NextChange(later), Clock::time_point::max());
  notices.Paused(false);
  EXPECT_EQ(notices.Now(later), WindowNotices::Showing{});
}

TEST(WindowNotices, TextFitsTheGlyphsAndTheWidthKeepingAPathsEnd) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
    std::string expected;
  };
  const Case cases[] = {
      {"fits", "GIF saved: /a/b.gif", 80, "GIF saved: /a/b.gif"},
      {"exactly", "abcdef", 6, "abcdef"},
      {"one too many: the start goes", "abcdefg", 6, "...efg"},
      {"a long path keeps its words and its file name",
       "Screenshot saved: /home/ana/Pictures/RI3+/ri3plus-20261221-050000.png", 50,
       "Screenshot saved: ...+/ri3plus-20261221-050000.png"},
      {"no room for the words and a path", "Screenshot saved: /home/ana/Pictures/RI3+/x.png", 20,
       "...ctures/RI3+/x.png"},
      {"no words: the start goes", "/home/ana/Pictures/RI3+/ri3plus-20261221-050000.png", 40,
       "...ures/RI3+/ri3plus-20261221-050000.png"},
      {"UTF-8 without a glyph: one '?' for each character", "/home/\xD0\x96\xC3\xA9 x", 80, "/home/?? x"},
      {"a sequence cut short: one '?'", "a\xEC\x82 b", 80, "a? b"},
      {"Hangul as it is, two columns a character", "/home/사진 x", 12, "/home/사진 x"},
      {"Korean words kept, the path's start gone by whole characters",
       "스크린샷을 저장했습니다: /home/ana/사진/RI3+/ri3plus-20261221-050000.png", 61,
       "스크린샷을 저장했습니다: .../RI3+/ri3plus-20261221-050000.png"},
      {"a wide character that does not fit whole gives way", "가/사진/abc", 8, ".../abc"},
      {"control characters", "a\tb\nc", 80, "a?b?c"},
      {"the recording's dot is kept", std::string(kRecordingMark), 80, "\x07 REC"},
      {"no room", "abc", 0, ""},
      {"room for dots only", "abcdef", 2, ".."},
  };
  for (const Case& c : cases) EXPECT_EQ(NoticeText(c.text, c.columns), c.expected) << c.what;
}

// The line as drawn: the band where it is, the glyphs' own pixels in the foreground, centred.
TEST(WindowNotices, ALineIsTheGlyphsOnTheBandCentred) {
  // The stride is wider than the band, so columns 40 to 99 of each row show whether drawing spills
  // over. kUntouched differs from both colours, so a stray write of either is noticed.
  constexpr int kStride = 100, kWidth = 40;
  constexpr std::uint32_t kFg = 0xFFFFFFFF, kBg = 0xA0000000, kUntouched = 0x12345678;
  std::vector<std::uint32_t> pixels(kStride * kNoticeHeight, kUntouched);
  DrawNoticeLine("AB", kFg, kBg, kWidth, kStride, pixels);
  const int left = (kWidth - 2 * kGlyphWidth) / 2;  // 12
  int foreground = 0;
  for (int y = 0; y < kNoticeHeight; ++y)
    for (int x = 0; x < kStride; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * kStride + x)];
      if (x >= kWidth) {
        EXPECT_EQ(p, kUntouched) << x << "," << y << ": beyond the band";
        continue;
      }
      bool lit = false;
      // The glyphs start two rows below the band's top. Rows above and below them, and columns
      // beside them, must be plain background.
      const int glyphRow = y - 2, column = x - left;
      if (glyphRow >= 0 && glyphRow < 16 && column >= 0 && column < 2 * kGlyphWidth) {
        const char c = column < kGlyphWidth ? 'A' : 'B';
        // The font holds 16 bytes for each character, one per row from the top, so 'A' (65) starts
        // at byte 1040.
        const std::uint8_t bits =
            kCp437Font[static_cast<std::size_t>(c) * 16 + static_cast<std::size_t>(glyphRow)];
        // The highest bit is the leftmost pixel: text column 12 is column 4 of 'B', tested with
        // 0x80 >> 4, which is 0x08.
        lit = (bits & (0x80 >> (column % kGlyphWidth))) != 0;
      }
      EXPECT_EQ(p, lit ? kFg : kBg) << x << "," << y;
      foreground += lit;
    }
  // Guards the comparison above, which a blank font would pass with no glyph drawn at all.
  EXPECT_GT(foreground, 20) << "the glyphs have pixels of their own";

  // Too little room for the rows: nothing is drawn.
  std::vector<std::uint32_t> small(kStride * (kNoticeHeight - 1), kUntouched);
  // The buffer is one row short, and the whole line must be left out instead of being drawn as far
  // as it fits.
  DrawNoticeLine("AB", kFg, kBg, kWidth, kStride, small);
  EXPECT_EQ(small, std::vector<std::uint32_t>(small.size(), kUntouched));
}

// Unifont's own rows of a wide glyph, read from its .hex file here, not from the build's table.
std::array<std::uint16_t, 16> UnifontRows(char32_t c) {
  std::ifstream hex(RI3_UNIFONT_HEX);
  char code[8];
  std::snprintf(code, sizeof code, "%04X:", static_cast<unsigned>(c));
  for (std::string line; std::getline(hex, line);)
    if (line.starts_with(code) && line.size() == 5 + 64) {
      std::array<std::uint16_t, 16> rows{};
      for (std::size_t r = 0; r < 16; ++r)
        rows[r] = static_cast<std::uint16_t>(std::stoul(line.substr(5 + 4 * r, 4), nullptr, 16));
      return rows;
    }
  ADD_FAILURE() << "no wide glyph " << code << " in " << RI3_UNIFONT_HEX;
  return {};
}

// A Korean notice: each syllable Unifont's 16x16 glyph, two columns wide, beside the narrow ones.
TEST(WindowNotices, HangulIsDrawnInUnifontsGlyphsTwoColumnsWide) {
  constexpr int kStride = 64, kWidth = 64;
  constexpr std::uint32_t kFg = 0xFFFFFFFF, kBg = 0xA0000000;
  std::vector<std::uint32_t> pixels(kStride * kNoticeHeight, 0);
  DrawNoticeLine("A\xEA\xB0\x80\xE3\x84\xB1", kFg, kBg, kWidth, kStride, pixels);  // "A가ㄱ": 5 columns
  const int left = (kWidth - 5 * kGlyphWidth) / 2;
  const auto syllable = UnifontRows(0xAC00), jamo = UnifontRows(0x3131);
  for (int y = 0; y < kNoticeHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int row = y - 2, column = x - left;
      bool lit = false;
      if (row >= 0 && row < 16 && column >= 0 && column < 5 * kGlyphWidth) {
        const auto r = static_cast<std::size_t>(row);
        if (column < kGlyphWidth)
          lit = (kCp437Font['A' * 16 + r] & (0x80 >> column)) != 0;
        else if (column < 3 * kGlyphWidth)
          lit = (syllable[r] & (0x8000 >> (column - kGlyphWidth))) != 0;
        else
          lit = (jamo[r] & (0x8000 >> (column - 3 * kGlyphWidth))) != 0;
      }
      EXPECT_EQ(pixels[static_cast<std::size_t>(y * kStride + x)], lit ? kFg : kBg) << x << "," << y;
    }
}

}  // namespace
}  // namespace ri3
