/*
 * Draws mixed Hangul and Latin text pixel by pixel from the fonts held in Game. DrawText walks the
 * bytes and passes the pen from one character to the next; a syllable goes through SplitJohab and
 * GlyphsOfSyllable to three glyphs, whose rows are merged and set by DrawRow. The fonts must be
 * loaded first.
 */
#include "text/text_drawing.hpp"

#include "core/game.hpp"
#include "text/fonts.hpp"

namespace ri3 {

namespace {

// One 16-pixel row pattern, bit 15 at column x; only the `width` top bits are drawn.
void DrawRow(Display& display, int x, int y, std::uint16_t pattern, int width, int colour) {
  for (int i = 0; i < width; ++i)
    if (pattern & (0x8000u >> i)) display.SetPixel(x + i, y, colour);
}

}  // namespace

// The medial field straddles the bytes: 88 61 gives initial 2, medial 0 << 3 | 3 = 3, final 1.
JohabFields SplitJohab(std::uint8_t b1, std::uint8_t b2) {
  return {(b1 & 0x7C) >> 2, (b1 & 0x03) << 3 | (b2 & 0xE0) >> 5, b2 & 0x1F};
}

// The jamo shape each other, so each set is looked up from a neighbour's index. For 88 62 the
// indices are 1, 1, 1 and the glyphs 5 * 20 + 1 = 101, 160 + 2 * 22 + 1 = 205 and 248 + 1 = 249.
SyllableGlyphs GlyphsOfSyllable(std::uint8_t b1, std::uint8_t b2) {
  const JohabFields fields = SplitJohab(b1, b2);
  const int ci = JamoIndex[0][static_cast<std::size_t>(fields.initial)];
  const int mi = JamoIndex[1][static_cast<std::size_t>(fields.medial)];
  const int fi = JamoIndex[2][static_cast<std::size_t>(fields.final)];
  const int finalSet = SetsByMedial[0][static_cast<std::size_t>(mi)];
  // Tests the index, not the field, so fill and unassigned codes count as no final.
  const std::size_t withFinal = fi != 0 ? 1 : 0;
  const int medialSet = SetsByInitial[withFinal][static_cast<std::size_t>(ci)];
  const int initialSet = SetsByMedial[1 + withFinal][static_cast<std::size_t>(mi)];
  return {kInitialGroup + initialSet * kInitialsPerSet + ci, kMedialGroup + medialSet * kMedialsPerSet + mi,
          kFinalGroup + finalSet * kFinalsPerSet + fi};
}

int DrawHangulChar(Game& game, int pen, int y, std::uint8_t b1, std::uint8_t b2, int colour) {
  const SyllableGlyphs glyphs = GlyphsOfSyllable(b1, b2);
  const auto row = [&](int glyph, int r) {
    return static_cast<std::uint16_t>(game.hangulFont[static_cast<std::size_t>(glyph * 16 + r)]);
  };
  for (int r = 0; r < 16; ++r) {
    const auto pattern =
        static_cast<std::uint16_t>(row(glyphs.initial, r) | row(glyphs.medial, r) | row(glyphs.final, r));
    DrawRow(game.display, pen, y + r, pattern, 16, colour);
  }
  return pen + 16;
}

int DrawLatinChar(Game& game, int pen, int y, std::uint8_t character, int colour) {
  for (int r = 0; r < 16; ++r) {
    const unsigned v = game.latinFont[static_cast<std::size_t>(16 * character + r)];
    // Times 128 puts bit 7 at bit 14, the second column; bit 0 lands on bit 7, outside the 8
    // drawn.
    DrawRow(game.display, pen, y + r, static_cast<std::uint16_t>(v * 128), 8, colour);
  }
  return pen + 8;
}

void DrawText(Game& game, int x, int y, std::string_view johabText, int colour, int background) {
  const auto n = static_cast<int>(johabText.size());
  // Filled before the glyphs, which set only their 1 bits. Eight pixels a byte suits both cell
  // widths.
  if (background != -1) game.display.FilledBox(x, y, x + 8 * n, y + 15, background);
  int pen = x;
  for (std::size_t p = 0; p < johabText.size();) {
    const auto b1 = static_cast<std::uint8_t>(johabText[p]);
    if (b1 & 0x80) {
      // A lead byte at the very end has no syllable to make; the walk ends there.
      if (p + 1 >= johabText.size()) break;
      pen = DrawHangulChar(game, pen, y, b1, static_cast<std::uint8_t>(johabText[p + 1]), colour);
      p += 2;
    } else {
      pen = DrawLatinChar(game, pen, y, b1, colour);
      p += 1;
    }
  }
}

}  // namespace ri3
