// The font files of the built data set against the Unifont they were made from.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"
#include "text/fonts.hpp"
#include "text/johab.hpp"
#include "text/text_drawing.hpp"
#include "tools/unifont.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// The map is keyed by code point. It is parsed on the first call and kept until the process ends,
// so the tests share one copy.
const std::map<char32_t, tools::UnifontGlyph>& Unifont() {
  static const auto font = tools::ReadUnifontHex(RI3_UNIFONT_HEX);
  return font;
}

// A game with the built fonts loaded.
class BuiltFonts : public ::testing::Test {
 protected:
  void SetUp() override { LoadFonts(*tg_, "HANGUL.FNT", "ENGLISH.FNT"); }
  Game& game() { return *tg_; }
  test::TestGame tg_{RI3_DATA_DIR};
};

TEST_F(BuiltFonts, FilesHaveTheirLayoutsSizes) {
  // 8 sets of 20, 4 of 22 and 4 of 28 glyphs make 360; at 16 rows of two bytes each, that is
  // 11520.
  EXPECT_EQ(fs::file_size(fs::path(RI3_DATA_DIR) / "HANGUL.FNT"), 11520u);
  // 256 codes of 16 one-byte rows.
  EXPECT_EQ(fs::file_size(fs::path(RI3_DATA_DIR) / "ENGLISH.FNT"), 4096u);
  // Position 0 of every set stands for an absent jamo and is blank.
  for (int set = 0; set < 8; ++set)
    for (int r = 0; r < 16; ++r) EXPECT_EQ(game().hangulFont[static_cast<std::size_t>(set * 20 * 16 + r)], 0);
  for (int set = 0; set < 4; ++set)
    for (int r = 0; r < 16; ++r) {
      // The sets of 22 start after the first 8 * 20 = 160 glyphs, the sets of 28 after 160 + 4 *
      // 22 = 248.
      EXPECT_EQ(game().hangulFont[static_cast<std::size_t>((160 + set * 22) * 16 + r)], 0);
      EXPECT_EQ(game().hangulFont[static_cast<std::size_t>((248 + set * 28) * 16 + r)], 0);
    }
}

TEST_F(BuiltFonts, MostComposedSyllablesEqualUnifontsOwn) {
  int identical = 0;
  for (char32_t c = kFirstSyllable; c <= kLastSyllable; ++c) {
    const std::uint16_t code = JohabOfSyllable(c);
    // Clears the cell, or pixels of the previous syllable would count in this comparison.
    game().display.FilledBox(0, 0, 15, 15, 0);
    DrawHangulChar(game(), 0, 0, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code), 15);
    const auto& glyph = Unifont().at(c);
    bool same = true;
    // Stops at the first differing pixel. Bit 15 of a row is its leftmost pixel, hence the shift
    // by 15 - i.
    for (int r = 0; r < 16 && same; ++r)
      for (int i = 0; i < 16 && same; ++i)
        same = (game().display.GetPixel(i, r) == 15) ==
               ((glyph.rows[static_cast<std::size_t>(r)] >> (15 - i) & 1) != 0);
    identical += same ? 1 : 0;
  }
  std::cout << "composed syllables identical to Unifont: " << identical << " of 11172\n";
  RecordProperty("identical", identical);
  // A floor of about 80 percent, since not every composed syllable has to match.
  EXPECT_GE(identical, 9000);
}

TEST_F(BuiltFonts, PrintableAsciiIsUnifonts) {
  for (int c = 0x20; c <= 0x7E; ++c) {
    const auto& glyph = Unifont().at(static_cast<char32_t>(c));
    // An 8-wide glyph sits in the high byte of its 16-bit row, which the shift by 8 below relies
    // on.
    ASSERT_EQ(glyph.width, 8);
    for (int r = 0; r < 16; ++r)
      EXPECT_EQ(game().latinFont[static_cast<std::size_t>(c * 16 + r)],
                glyph.rows[static_cast<std::size_t>(r)] >> 8)
          << c << " row " << r;
  }
  for (int r = 0; r < 16; ++r)
    EXPECT_EQ(game().latinFont[static_cast<std::size_t>(r)], 0);  // code 0 is blank
}

}  // namespace
}  // namespace ri3
