#include "text/text_drawing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_host.hpp"
#include "text/fonts.hpp"

namespace ri3 {
namespace {

using namespace std::string_literals;

TEST(SplitJohab, FieldsAndGlyphNumbersOfTheThreeExampleSyllables) {
  struct Case {
    std::uint8_t b1, b2;
    JohabFields fields;
    SyllableGlyphs glyphs;
  };
  const Case cases[] = {
      {0x88, 0x61, {2, 3, 1}, {1, 161, 248}},  // 가: sets 0, 0, 0
      {0x88,
       0x62,
       {2, 3, 2},
       {101, 205, 249}},  // 각: the final moves the initial to set 5, the vowel to set 2
      {0xD0, 0x65, {20, 3, 5}, {119, 227, 252}},  // 한
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitJohab(c.b1, c.b2), c.fields) << int{c.b1} << " " << int{c.b2};
    EXPECT_EQ(GlyphsOfSyllable(c.b1, c.b2), c.glyphs) << int{c.b1} << " " << int{c.b2};
  }
  // Field values that map to no jamo select position 0 of set 0 (initial and medial fill codes, final fill).
  EXPECT_EQ(GlyphsOfSyllable(0x84, 0x41), (SyllableGlyphs{0, 160, 248}));
  EXPECT_EQ(SplitJohab(0xFF, 0xFF), (JohabFields{31, 31, 31}));
}

// A font in which every glyph is solid ink except the ones a test gives a shape, so a wrong glyph shows.
class TextDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    game.game->hangulFont.fill(-1);
    game.game->latinFont.fill(0xFF);
  }
  void SetHangulGlyph(int glyph, const std::vector<std::uint16_t>& rows) {
    for (std::size_t r = 0; r < 16; ++r)
      game.game->hangulFont[static_cast<std::size_t>(glyph) * 16 + r] =
          static_cast<std::int16_t>(r < rows.size() ? rows[r] : 0);
  }
  void SetLatinGlyph(int code, const std::vector<std::uint8_t>& rows) {
    for (std::size_t r = 0; r < 16; ++r)
      game.game->latinFont[static_cast<std::size_t>(code) * 16 + r] = r < rows.size() ? rows[r] : 0;
  }
  Display& display() { return game.game->display; }
  void FillScreen(int colour) { display().FilledBox(0, 0, 639, 479, colour); }
  // Row y from x as characters: '#' for `ink`, '.' for `paper`, '?' for anything else.
  std::string RowText(int x, int y, int width, int ink, int paper) {
    std::string s;
    for (int i = 0; i < width; ++i) {
      const int c = display().GetPixel(x + i, y);
      s += c == ink ? '#' : c == paper ? '.' : '?';
    }
    return s;
  }
  test::TestGame game;
};

TEST_F(TextDrawing, SyllableThenLetterPixelByPixel) {
  // 가 is glyphs 1, 161 and 248; A is Latin bytes 1040..1055.
  std::vector<std::uint16_t> initial(16), medial(16);
  for (int r = 0; r < 16; ++r) {
    initial[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(0x8000u >> r);
    medial[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(1u << r);
  }
  SetHangulGlyph(1, initial);
  SetHangulGlyph(161, medial);
  SetHangulGlyph(248, {0x0F00});
  SetLatinGlyph('A', {0xFF, 0x81, 0x80, 0x01, 0x55});
  FillScreen(3);

  DrawText(*game, 100, 50,
           "\x88\x61"
           "A"s,
           15, -1);

  // The syllable: the three glyphs ORed, only 1 bits drawn, in columns 100..115 of rows 50..65.
  EXPECT_EQ(RowText(99, 50, 18, 15, 3), ".#...####.......#.");
  EXPECT_EQ(RowText(99, 51, 18, 15, 3), "..#............#..");
  EXPECT_EQ(RowText(99, 57, 18, 15, 3), "........##........");
  EXPECT_EQ(RowText(99, 65, 18, 15, 3), ".#..............#.");
  // The letter from column 116: one pixel right, its first column never set and font bit 0 lost.
  EXPECT_EQ(RowText(116, 50, 9, 15, 3), ".#######.");
  EXPECT_EQ(RowText(116, 51, 9, 15, 3), ".#.......");
  EXPECT_EQ(RowText(116, 52, 9, 15, 3), ".#.......");
  EXPECT_EQ(RowText(116, 53, 9, 15, 3), ".........");
  EXPECT_EQ(RowText(116, 54, 9, 15, 3), "..#.#.#..");
  for (int y = 55; y <= 65; ++y) EXPECT_EQ(RowText(116, y, 9, 15, 3), ".........") << y;
  // Nothing above or below the cells.
  EXPECT_EQ(RowText(96, 49, 32, 15, 3), std::string(32, '.'));
  EXPECT_EQ(RowText(96, 66, 32, 15, 3), std::string(32, '.'));
}

TEST_F(TextDrawing, WithAFinalTheSyllableUsesOtherSets) {
  SetHangulGlyph(101, {0xC000});
  SetHangulGlyph(205, {0x0300});
  SetHangulGlyph(249, {0x0003});
  DrawText(*game, 0, 0, "\x88\x62"s, 9, -1);  // 각
  EXPECT_EQ(RowText(0, 0, 16, 9, 0), "##....##......##");
  EXPECT_EQ(RowText(0, 1, 16, 9, 0), std::string(16, '.'));
}

TEST_F(TextDrawing, TheBackgroundBoxIsOneColumnWiderThanTheText) {
  SetLatinGlyph('x', {});
  SetHangulGlyph(1, {});
  SetHangulGlyph(161, {});
  SetHangulGlyph(248, {});
  FillScreen(3);
  DrawText(*game, 200, 100, "x\x88\x61x"s, 15, 4);  // 4 bytes: 32 pixels, box 33 wide
  for (int y = 99; y <= 116; ++y) {
    const char edge = y >= 100 && y <= 115 ? '#' : '.';
    EXPECT_EQ(RowText(199, y, 35, 4, 3), "." + std::string(33, edge) + ".") << y;
  }

  // An empty text draws only the box's first column; without a background, nothing.
  FillScreen(3);
  DrawText(*game, 10, 20, "", 15, 6);
  for (int y = 19; y <= 36; ++y) EXPECT_EQ(RowText(9, y, 3, 6, 3), y >= 20 && y <= 35 ? ".#." : "...") << y;
  FillScreen(3);
  const auto before = display().pixels();
  DrawText(*game, 10, 20, "", 15, -1);
  EXPECT_TRUE(display().pixels() == before);
}

TEST_F(TextDrawing, ThePenMovesEightPixelsPerByte) {
  EXPECT_EQ(DrawHangulChar(*game, -5, 0, 0x88, 0x61, 1), 11);
  EXPECT_EQ(DrawLatinChar(*game, 630, 0, 'A', 1), 638);

  // Whatever the mix, the last character of a text of N bytes starts at x + 8 (N - 1).
  SetLatinGlyph('|', {0x40});
  SetLatinGlyph(' ', {});
  SetHangulGlyph(1, {});
  SetHangulGlyph(161, {});
  SetHangulGlyph(248, {});
  FillScreen(0);
  DrawText(*game, 3, 7, "\x88\x61 \x88\x61\x88\x61  |"s, 2, -1);  // 10 bytes
  EXPECT_EQ(RowText(0, 7, 90, 2, 0), std::string(3 + 72 + 2, '.') + "#" + std::string(12, '.'));
}

TEST_F(TextDrawing, TextIsCutAtTheScreenEdges) {
  FillScreen(0);
  // Solid ink everywhere: a syllable at 630 covers 630..639 of its rows and nothing wraps to the next row.
  DrawText(*game, 630, 10, "\x88\x61"s, 5, -1);
  EXPECT_EQ(RowText(620, 10, 20, 5, 0), std::string(10, '.') + std::string(10, '#'));
  EXPECT_EQ(RowText(0, 11, 16, 5, 0), std::string(16, '.'));
  // Off the left and bottom edges too; a letter at -8 lies wholly off the screen.
  FillScreen(0);
  DrawText(*game, -8, 470, "AA"s, 5, -1);
  EXPECT_EQ(RowText(0, 479, 9, 5, 0), ".#######.");
  EXPECT_EQ(display().GetPixel(0, 469), 0);
  int ink = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) ink += display().GetPixel(x, y) == 5;
  EXPECT_EQ(ink, 7 * 10);
}

TEST_F(TextDrawing, ALeadByteAtTheEndEndsTheText) {
  FillScreen(0);
  DrawText(*game, 0, 0, "\x88"s, 5, -1);
  EXPECT_EQ(RowText(0, 0, 16, 5, 0), std::string(16, '.'));
}

}  // namespace
}  // namespace ri3
