#include "text/johab.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "tests/support/system_converter.hpp"
#include "text/fonts.hpp"
#include "text/text_drawing.hpp"

namespace ri3 {
namespace {

using namespace std::string_view_literals;

// Converted while compiling: these are constants.
constexpr auto kMixed = "가A 한"_johab;
static_assert(kMixed.view() ==
              "\x88\x61"
              "A \xD0\x65"sv);
static_assert("각"_johab.view() == "\x88\x62"sv);
static_assert(""_johab.size() == 0);
static_assert("감사  드립니다."_johab.size() == 2 * 6 + 3);

// The UTF-8 form of a code point below 10000h.
std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

TEST(Johab, EverySyllableSplitsBackIntoItsOwnJamo) {
  std::set<std::uint16_t> codes;
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    const std::string johab = Utf8ToJohab(Utf8(c));
    ASSERT_EQ(johab.size(), 2u);
    const auto b1 = static_cast<std::uint8_t>(johab[0]), b2 = static_cast<std::uint8_t>(johab[1]);
    ASSERT_TRUE(b1 & 0x80);
    ASSERT_EQ(b1 << 8 | b2, JohabOfSyllable(c));
    const JohabFields f = SplitJohab(b1, b2);
    const int s = static_cast<int>(c - 0xAC00);
    ASSERT_EQ(JamoIndex[0][static_cast<std::size_t>(f.initial)], s / 588 + 1)
        << std::hex << static_cast<int>(c);
    ASSERT_EQ(JamoIndex[1][static_cast<std::size_t>(f.medial)], s / 28 % 21 + 1)
        << std::hex << static_cast<int>(c);
    ASSERT_EQ(JamoIndex[2][static_cast<std::size_t>(f.final)], s % 28) << std::hex << static_cast<int>(c);
    if (s % 28 == 0) {
      ASSERT_EQ(f.final, 1);  // the Johab fill code, not an unassigned value
    }
    codes.insert(JohabOfSyllable(c));
  }
  EXPECT_EQ(codes.size(), 11172u);
}

TEST(JohabOracle, EverySyllableConvertsAsTheSystemConvertsIt) {
  const test::SystemConverter toJohab("JOHAB", "UTF-8");
  ASSERT_TRUE(toJohab.ok()) << "the C library has no JOHAB converter";
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    const auto expected = toJohab(Utf8(c));
    ASSERT_TRUE(expected.has_value()) << std::hex << static_cast<int>(c);
    ASSERT_EQ(Utf8ToJohab(Utf8(c)), *expected) << std::hex << "U+" << static_cast<int>(c);
  }
}

// Every two-byte code with its lead bit: the game takes it for a whole syllable (an initial, a medial, and a
// final or the final fill) exactly when the system decodes it as one, and then finds that syllable's jamo.
TEST(JohabOracle, TheJamoTableReadsEveryCodeAsTheSystemDoes) {
  const test::SystemConverter fromJohab("UTF-8", "JOHAB");
  ASSERT_TRUE(fromJohab.ok());
  int syllables = 0;
  for (unsigned code = 0x8000; code <= 0xFFFF; ++code) {
    const auto b1 = static_cast<std::uint8_t>(code >> 8), b2 = static_cast<std::uint8_t>(code & 0xFF);
    const JohabFields f = SplitJohab(b1, b2);
    const int ci = JamoIndex[0][static_cast<std::size_t>(f.initial)];
    const int mi = JamoIndex[1][static_cast<std::size_t>(f.medial)];
    const int fi = JamoIndex[2][static_cast<std::size_t>(f.final)];
    const bool gameSyllable = ci != 0 && mi != 0 && (fi != 0 || f.final == 1);
    const auto utf8 = fromJohab(std::string{static_cast<char>(b1), static_cast<char>(b2)});
    char32_t decoded = 0;
    if (utf8 && utf8->size() == 3)
      decoded = (char32_t{static_cast<unsigned char>((*utf8)[0])} & 0x0F) << 12 |
                (char32_t{static_cast<unsigned char>((*utf8)[1])} & 0x3F) << 6 |
                (char32_t{static_cast<unsigned char>((*utf8)[2])} & 0x3F);
    const bool systemSyllable = decoded >= 0xAC00 && decoded <= 0xD7A3;
    ASSERT_EQ(gameSyllable, systemSyllable) << std::hex << "code " << code;
    if (!systemSyllable) continue;
    ++syllables;
    const int s = static_cast<int>(decoded - 0xAC00);
    ASSERT_EQ(ci, s / 588 + 1) << std::hex << "code " << code;
    ASSERT_EQ(mi, s / 28 % 21 + 1) << std::hex << "code " << code;
    ASSERT_EQ(fi, s % 28) << std::hex << "code " << code;
  }
  EXPECT_EQ(syllables, 11172);
}

// The glyphs of a syllable of jamo indices ci, mi, fi (0: none) as the font's layout describes its sets in
// words, with no table of the game's.
SyllableGlyphs GlyphsByTheFontsLayout(int ci, int mi, int fi) {
  const std::u32string vowels = U"ㅏㅐㅑㅒㅓㅔㅕㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣ";  // medial index - 1
  const auto among = [&](std::u32string_view group) {
    return mi != 0 && group.find(vowels[static_cast<std::size_t>(mi - 1)]) != std::u32string_view::npos;
  };
  const bool final = fi != 0;
  // No vowel: initial set 0 and final set 0. No initial: medial set 0.
  int initialSet = 0;
  if (mi != 0 && !final)
    initialSet = among(U"ㅏㅐㅑㅒㅓㅔㅕㅖㅣ") ? 0
                 : among(U"ㅗㅛㅡ")           ? 1
                 : among(U"ㅜㅠ")             ? 2
                 : among(U"ㅘㅙㅚㅢ")         ? 3
                                              : 4;  // ㅝㅞㅟ
  else if (mi != 0)
    initialSet = among(U"ㅏㅐㅑㅒㅓㅔㅕㅖㅣ") ? 5 : among(U"ㅗㅛㅜㅠㅡ") ? 6 : 7;  // ㅘㅙㅚㅝㅞㅟㅢ
  // ㄱ and ㅋ reach down into the vowel's space: their own medial sets.
  const bool giyeokOrKieuk = ci == 1 || ci == 16;
  const int medialSet = ci == 0 ? 0 : (final ? 2 : 0) + (giyeokOrKieuk ? 0 : 1);
  const int finalSet = mi == 0                    ? 0
                       : among(U"ㅏㅑㅘ")         ? 0
                       : among(U"ㅓㅕㅚㅝㅟㅢㅣ") ? 1
                       : among(U"ㅐㅒㅔㅖㅙㅞ")   ? 2
                                                  : 3;  // ㅗㅛㅜㅠㅡ
  return {20 * initialSet + ci, 160 + 22 * medialSet + mi, 248 + 28 * finalSet + fi};
}

// The glyph sets as the font's layout describes them, for every syllable.
TEST(JohabOracle, EverySyllableTakesTheGlyphSetsItsJamoCallFor) {
  for (char32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    const int s = static_cast<int>(c - 0xAC00);
    const std::uint16_t code = JohabOfSyllable(c);
    ASSERT_EQ(GlyphsOfSyllable(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF)),
              GlyphsByTheFontsLayout(s / 588 + 1, s / 28 % 21 + 1, s % 28))
        << std::hex << "U+" << static_cast<int>(c);
  }
}

// Every code with its lead bit, syllable or not: a field that names no jamo (a fill code or an unassigned
// value, which the system's converter checks above) takes position 0 of set 0 wherever the rule says so, and
// the other jamo their sets as in a whole syllable.
TEST(JohabOracle, EveryCodeTakesTheGlyphSetsOfItsJamoAndSetZeroWhereOneIsMissing) {
  for (unsigned code = 0x8000; code <= 0xFFFF; ++code) {
    const auto b1 = static_cast<std::uint8_t>(code >> 8), b2 = static_cast<std::uint8_t>(code & 0xFF);
    const JohabFields f = SplitJohab(b1, b2);
    const int ci = JamoIndex[0][static_cast<std::size_t>(f.initial)];
    const int mi = JamoIndex[1][static_cast<std::size_t>(f.medial)];
    const int fi = JamoIndex[2][static_cast<std::size_t>(f.final)];
    ASSERT_EQ(GlyphsOfSyllable(b1, b2), GlyphsByTheFontsLayout(ci, mi, fi)) << std::hex << "code " << code;
  }
}

TEST(JohabOracle, GlyphsOfSampleSyllablesWorkedByHand) {
  struct Case {
    const char* syllable;
    SyllableGlyphs glyphs;
  };
  const Case cases[] = {
      {"가", {1, 161, 248}},    // ㄱ ㅏ: sets 0, 0, 0
      {"각", {101, 205, 249}},  // ㄱ ㅏ ㄱ: initial set 5, medial set 2, final set 0
      {"한", {119, 227, 252}},  // ㅎ ㅏ ㄴ: 5 x 20 + 19, 160 + 3 x 22 + 1, 248 + 4
      {"괜", {141, 215, 308}},  // ㄱ ㅙ ㄴ: 7 x 20 + 1, 160 + 2 x 22 + 11, 248 + 2 x 28 + 4
      {"의", {72, 202, 276}},   // ㅇ ㅢ: 3 x 20 + 12, 160 + 22 + 20, 248 + 28
      {"쿠", {56, 174, 332}},   // ㅋ ㅜ: 2 x 20 + 16, 160 + 14, 248 + 3 x 28
      {"힣", {119, 247, 303}},  // ㅎ ㅣ ㅎ: 5 x 20 + 19, 160 + 3 x 22 + 21, 248 + 28 + 27
  };
  for (const Case& c : cases) {
    const std::string johab = Utf8ToJohab(c.syllable);
    ASSERT_EQ(johab.size(), 2u);
    EXPECT_EQ(GlyphsOfSyllable(static_cast<std::uint8_t>(johab[0]), static_cast<std::uint8_t>(johab[1])),
              c.glyphs)
        << c.syllable;
  }
}

TEST(Johab, OnlyAsciiAndSyllablesConvert) {
  EXPECT_EQ(Utf8ToJohab("OK 1.\x7F"), "OK 1.\x7F");
  for (const std::string& bad :
       {Utf8(0xE9), Utf8(0x3131) /* compatibility jamo */, Utf8(0xD7A4), Utf8(0xABFF),
        std::string("\xEA\xB0"), std::string("\xEA\x30\x80"), std::string("\xF0\x9F\x98\x80")})
    EXPECT_THROW(Utf8ToJohab(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace ri3
