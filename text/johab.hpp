#pragma once
// The program's texts are written here as readable UTF-8 and turned into the Johab bytes the text drawing
// reads when the program is compiled:
//
//     constexpr auto thanks = "감사  드립니다."_johab;
//     DrawText(game, x, y, thanks.view(), 15, -1);
//
// Only ASCII and the 11,172 modern Hangul syllables have a place in the program's texts; anything else in a
// literal does not compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "text/fonts.hpp"

namespace ri3 {

inline constexpr char32_t kFirstSyllable = 0xAC00, kLastSyllable = 0xD7A3;

namespace johab {

// The Johab field value whose JamoIndex entry is `index` (row 0 initial, 1 medial, 2 final).
constexpr unsigned FieldOf(int row, int index) {
  for (unsigned field = 0; field < 32; ++field)
    if (JamoIndex[static_cast<std::size_t>(row)][field] == index) return field;
  throw std::logic_error("no Johab field for this jamo");
}

constexpr unsigned kFinalFill = 1;  // the field value of "no final consonant"

}  // namespace johab

// The 16-bit Johab code of a modern Hangul syllable: lead bit, then the initial, medial and final fields.
constexpr std::uint16_t JohabOfSyllable(char32_t syllable) {
  if (syllable < kFirstSyllable || syllable > kLastSyllable)
    throw std::invalid_argument("not a Hangul syllable");
  const auto s = static_cast<int>(syllable - kFirstSyllable);
  const int initial = s / (21 * 28), medial = s / 28 % 21, final = s % 28;
  const unsigned finalField = final == 0 ? johab::kFinalFill : johab::FieldOf(2, final);
  return static_cast<std::uint16_t>(0x8000u | johab::FieldOf(0, initial + 1) << 10 |
                                    johab::FieldOf(1, medial + 1) << 5 | finalField);
}

// Converts UTF-8 text of ASCII and Hangul syllables to Johab, writing to `out` when it is not null; returns
// the number of Johab bytes. Anything else is std::invalid_argument (at compile time: no constant).
constexpr std::size_t Utf8ToJohab(std::string_view utf8, char* out) {
  std::size_t written = 0;
  const auto put = [&](unsigned byte) {
    if (out != nullptr) out[written] = static_cast<char>(byte);
    ++written;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      put(lead);
      ++i;
      continue;
    }
    // Every modern syllable takes three UTF-8 bytes: 1110xxxx 10xxxxxx 10xxxxxx.
    if ((lead & 0xF0) != 0xE0 || i + 2 >= utf8.size())
      throw std::invalid_argument("only ASCII and Hangul syllables can be written in Johab");
    const auto second = static_cast<unsigned char>(utf8[i + 1]),
               third = static_cast<unsigned char>(utf8[i + 2]);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) throw std::invalid_argument("malformed UTF-8");
    const char32_t code =
        (char32_t{lead} & 0x0F) << 12 | (char32_t{second} & 0x3F) << 6 | (char32_t{third} & 0x3F);
    const std::uint16_t johabCode = JohabOfSyllable(code);
    put(johabCode >> 8);
    put(johabCode & 0xFFu);
    i += 3;
  }
  return written;
}

// The same at run time, into a string.
inline std::string Utf8ToJohab(std::string_view utf8) {
  std::string out(Utf8ToJohab(utf8, nullptr), '\0');
  Utf8ToJohab(utf8, out.data());
  return out;
}

// A string literal as a template argument.
template <std::size_t N>
struct FixedString {
  std::array<char, N> chars{};  // with the terminating zero
  constexpr FixedString(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars.data(), N - 1}; }
};

// Johab bytes fixed at compile time.
template <std::size_t N>
struct JohabText {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr std::size_t size() const { return N; }
};

template <FixedString Text>
consteval auto operator""_johab() {
  constexpr std::size_t size = Utf8ToJohab(Text.view(), nullptr);
  JohabText<size> text;
  Utf8ToJohab(Text.view(), text.bytes.data());
  return text;
}

}  // namespace ri3
