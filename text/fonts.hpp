#pragma once
// The two bitmap fonts (a composing Hangul font of 16x16 jamo glyphs, an 8x16 Latin font) and the constant
// tables that turn the three fields of a Johab code into glyph numbers.
//
// HANGUL.FNT: 360 glyphs of 32 bytes, row r of glyph g at 32g + 2r (left half, bit 7 leftmost) and 32g + 2r
// + 1.
//   glyphs   0..159  initial consonants: 8 sets of 20 (position 0 none, 1..19 the initials)
//   glyphs 160..247  medial vowels:      4 sets of 22 (position 0 none, 1..21 the vowels)
//   glyphs 248..359  final consonants:   4 sets of 28 (position 0 none, 1..27 the finals)
// ENGLISH.FNT: 256 glyphs of 16 bytes, one byte a row, bit 7 leftmost.

#include <array>
#include <cstdint>
#include <string_view>

namespace ri3 {

struct Game;

// The font files the sequence loads.
inline constexpr std::string_view kHangulFontFile = "HANGUL.FNT";
inline constexpr std::string_view kLatinFontFile = "ENGLISH.FNT";

inline constexpr int kHangulGlyphs = 360;
inline constexpr int kHangulRows = 16 * kHangulGlyphs;  // Game::hangulFont has one spare row after these
inline constexpr int kLatinBytes = 16 * 256;            // Game::latinFont has one spare byte after these
inline constexpr int kInitialGroup = 0;                 // first glyph of each group
inline constexpr int kMedialGroup = 160;
inline constexpr int kFinalGroup = 248;
inline constexpr int kInitialsPerSet = 20, kMedialsPerSet = 22, kFinalsPerSet = 28;

// Johab field value (0..31) to jamo index, one row per field: 0 initial, 1 medial, 2 final. Index 0 is no
// jamo; the fill codes and the unassigned values map to it.
inline constexpr std::array<std::array<std::int16_t, 32>, 3> JamoIndex = {{
    {0,  0,  1,  2,  3,  4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
     15, 16, 17, 18, 19, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0},
    {0, 0, 0,  1,  2,  3,  4,  5,  0, 0, 6,  7,  8,  9,  10, 11,
     0, 0, 12, 13, 14, 15, 16, 17, 0, 0, 18, 19, 20, 21, 0,  0},
    {0,  0,  1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
     15, 16, 0, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0,  0},
}};

// By initial index: the medial glyph set, row 0 without a final consonant, row 1 with one. ㄱ and ㅋ (1, 16)
// have their own sets because their stroke reaches down into the vowel's space.
inline constexpr std::array<std::array<std::int16_t, 20>, 2> SetsByInitial = {{
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1},
    {0, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 3, 3, 3},
}};

// By medial index: row 0 the final glyph set, row 1 the initial glyph set without a final consonant, row 2
// the initial glyph set with one.
inline constexpr std::array<std::array<std::int16_t, 22>, 3> SetsByMedial = {{
    {0, 0, 2, 0, 2, 1, 2, 1, 2, 3, 0, 2, 1, 3, 3, 1, 2, 1, 3, 3, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 1, 2, 4, 4, 4, 2, 1, 3, 0},
    {0, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7, 7, 7, 6, 6, 7, 7, 7, 6, 6, 7, 5},
}};

// Tests both font files and, if either is missing, puts the font error screen up in text mode and stops the
// run (StartupStop). Otherwise fills game.hangulFont from the first file and game.latinFont from the second.
void LoadFonts(Game& game, std::string_view hangulName, std::string_view latinName);

// Fills game.hangulFont from the first 11,521 bytes of the file; rows the file does not reach are blank.
void LoadHangulFont(Game& game, std::string_view fileName);

// Fills game.latinFont from the first 4,097 bytes of the file; bytes the file does not reach are blank.
void LoadLatinFont(Game& game, std::string_view fileName);

}  // namespace ri3
