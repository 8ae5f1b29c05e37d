#pragma once
// Lines of mixed text on the graphics screen: two-byte Johab syllables composed from three jamo glyphs into a
// 16x16 cell, one-byte characters from the Latin font in an 8x16 cell. Glyph 1 bits take the colour; 0 bits
// leave the screen as it was; whatever falls off the screen is not drawn.

#include <cstdint>
#include <string_view>

namespace ri3 {

struct Game;

// The three 5-bit fields of a two-byte Johab code b1 b2 (the lead bit is not one of them).
struct JohabFields {
  int initial = 0, medial = 0, final = 0;
  friend bool operator==(const JohabFields&, const JohabFields&) = default;
};
JohabFields SplitJohab(std::uint8_t b1, std::uint8_t b2);

// The glyph numbers in the Hangul font whose rows are ORed into the syllable b1 b2.
struct SyllableGlyphs {
  int initial = 0, medial = 0, final = 0;
  friend bool operator==(const SyllableGlyphs&, const SyllableGlyphs&) = default;
};
SyllableGlyphs GlyphsOfSyllable(std::uint8_t b1, std::uint8_t b2);

// Draws the text at (x, y), the top-left corner of its first cell. A background other than -1 first fills the
// box from (x, y) to (x + 8N, y + 15), N the number of bytes: one column wider than the text.
void DrawText(Game& game, int x, int y, std::string_view johabText, int colour, int background);

// Draws one composed syllable in the 16x16 cell at (pen, y); returns the pen moved on by 16.
int DrawHangulChar(Game& game, int pen, int y, std::uint8_t b1, std::uint8_t b2, int colour);

// Draws one character of the Latin font in the 8x16 cell at (pen, y); returns the pen moved on by 8. The
// glyph sits one column right in its cell: the cell's first column is never set and the glyph's last column
// is lost.
int DrawLatinChar(Game& game, int pen, int y, std::uint8_t character, int colour);

}  // namespace ri3
