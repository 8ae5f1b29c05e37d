#include "text/johab.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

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

TEST(Johab, OnlyAsciiAndSyllablesConvert) {
  EXPECT_EQ(Utf8ToJohab("OK 1.\x7F"), "OK 1.\x7F");
  for (const std::string& bad :
       {Utf8(0xE9), Utf8(0x3131) /* compatibility jamo */, Utf8(0xD7A4), Utf8(0xABFF),
        std::string("\xEA\xB0"), std::string("\xEA\x30\x80"), std::string("\xF0\x9F\x98\x80")})
    EXPECT_THROW(Utf8ToJohab(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace ri3
