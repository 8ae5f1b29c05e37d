// fontgen: the game's bitmap fonts from GNU Unifont.
//   --cp437-source FILE   the text screen's CP437 glyphs as a C++ source file
//   --english FILE        ENGLISH.FNT: 256 glyphs of 8x16 in code page 437 order
//   --hangul FILE         HANGUL.FNT: 360 jamo glyphs of 16x16 recovered from Unifont's syllables
//   --notice-hangul-source FILE   the window notices' Hangul syllables and jamo as a C++ source file

#include <cstdio>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/hangul_glyphs.hpp"
#include "text/johab.hpp"
#include "text/text_drawing.hpp"
#include "tools/unifont.hpp"

using namespace ri3::tools;

namespace {

std::vector<std::uint8_t> Cp437Glyphs(const std::map<char32_t, UnifontGlyph>& font) {
  std::vector<std::uint8_t> bytes(4096, 0);
  for (std::size_t c = 1; c < 256; ++c) {
    const auto it = font.find(kCp437ToUnicode[c]);
    if (it == font.end()) continue;  // left blank
    const auto rows = NarrowGlyph(it->second);
    for (std::size_t r = 0; r < 16; ++r) bytes[c * 16 + r] = rows[r];
  }
  return bytes;
}

// Unifont draws every modern syllable as the bitwise OR of three jamo glyphs, each in one of a few variants
// that the old 16x16 johab terminal fonts chose from the syllable's other jamo. The AND of all syllables that
// use one variant gives that variant back; the variants are then placed into the composing font's sets.
struct Syllable {
  int initial, vowel, final;  // Unicode jamo indices: 0..18, 0..20, 0..27 (0: no final)
};

Syllable SyllableOf(char32_t code) {
  const auto s = static_cast<int>(code - 0xAC00);
  return {s / (21 * 28), s / 28 % 21, s % 28};
}

// Vowels whose horizontal stroke lies under the initial consonant: ㅗ ㅘ ㅙ ㅚ ㅛ ㅡ ㅢ.
bool IsUnderVowel(int v) {
  return v == 8 || v == 9 || v == 10 || v == 11 || v == 12 || v == 18 || v == 19;
}

constexpr int kInitialVariants = 10, kVowelVariants = 4, kFinalVariants = 4;

int InitialVariant(const Syllable& s) {
  int variant = 0;
  switch (s.vowel) {
    case 8:
    case 12:
    case 18:
      variant = 1;
      break;  // ㅗ ㅛ ㅡ
    case 13:
    case 17:
      variant = 2;
      break;  // ㅜ ㅠ
    case 9:
    case 10:
    case 11:
    case 19:
      variant = 3;
      break;  // ㅘ ㅙ ㅚ ㅢ
    case 14:
    case 15:
    case 16:
      variant = 4;
      break;  // ㅝ ㅞ ㅟ
    default:
      variant = 0;  // the vertical vowels
  }
  return s.final != 0 ? variant + 5 : variant;
}

int VowelVariant(const Syllable& s) {
  if (IsUnderVowel(s.vowel)) {
    const bool tall = s.initial == 0 || s.initial == 15;  // ㄱ, ㅋ reach down into the vowel
    return (tall ? 0 : 1) + (s.final != 0 ? 2 : 0);
  }
  if (s.final == 0) return 0;
  return s.final == 4 ? 2 : 1;  // ㄴ sits lower than the other finals
}

int FinalVariant(const Syllable& s) {
  switch (s.vowel) {
    case 0:
    case 2:
    case 9:
    case 10:
    case 11:
    case 19:
      return 0;  // ㅏ ㅑ ㅘ ㅙ ㅚ ㅢ
    case 4:
    case 6:
    case 14:
    case 15:
    case 16:
    case 20:
      return 1;  // ㅓ ㅕ ㅝ ㅞ ㅟ ㅣ
    case 1:
    case 3:
    case 5:
    case 7:
      return 2;  // ㅐ ㅒ ㅔ ㅖ
    default:
      return 3;  // ㅗ ㅛ ㅜ ㅠ ㅡ
  }
}

using Rows = std::array<std::uint16_t, 16>;

struct JamoVariants {
  std::array<std::array<Rows, kInitialVariants>, 19> initials;
  std::array<std::array<Rows, kVowelVariants>, 21> vowels;
  std::array<std::array<Rows, kFinalVariants>, 28> finals;  // finals[0] unused
};

JamoVariants RecoverJamo(const std::map<char32_t, UnifontGlyph>& font) {
  JamoVariants jamo;
  Rows full;
  full.fill(0xFFFF);
  for (auto& v : jamo.initials) v.fill(full);
  for (auto& v : jamo.vowels) v.fill(full);
  for (auto& v : jamo.finals) v.fill(full);
  for (char32_t code = 0xAC00; code <= 0xD7A3; ++code) {
    const auto it = font.find(code);
    if (it == font.end() || it->second.width != 16)
      throw std::runtime_error("Unifont has no 16x16 glyph for a Hangul syllable");
    const Syllable s = SyllableOf(code);
    const auto keep = [&](Rows& rows) {
      for (std::size_t r = 0; r < 16; ++r) rows[r] &= it->second.rows[r];
    };
    keep(jamo.initials[s.initial][InitialVariant(s)]);
    keep(jamo.vowels[s.vowel][VowelVariant(s)]);
    if (s.final != 0) keep(jamo.finals[s.final][FinalVariant(s)]);
  }
  return jamo;
}

constexpr int kGlyphs = 360;
using GlyphTable = std::array<Rows, kGlyphs>;
const Rows kNoRows = [] {
  Rows rows;
  rows.fill(0xFFFF);
  return rows;
}();

// The variants placed by the rules above; candidates[g] lists every variant of glyph g's jamo.
GlyphTable PlaceByRule(const JamoVariants& jamo, std::array<std::vector<Rows>, kGlyphs>& candidates) {
  GlyphTable glyphs{};
  const auto place = [&](int glyph, const Rows& rows, std::span<const Rows> variants) {
    glyphs[static_cast<std::size_t>(glyph)] = rows;
    for (const Rows& v : variants)
      if (v != kNoRows) candidates[static_cast<std::size_t>(glyph)].push_back(v);
  };
  // Initial sets 0..5 are variants 0..5. Set 6 serves ㅗ ㅛ ㅜ ㅠ ㅡ with a final and set 7 the compound
  // vowels with a final: of the variants each could take, 7 and 8 reproduce the most syllables.
  constexpr std::array<int, 8> kInitialSetVariant = {0, 1, 2, 3, 4, 5, 7, 8};
  for (int set = 0; set < 8; ++set)
    for (int l = 0; l < 19; ++l)
      place(set * 20 + l + 1, jamo.initials[l][kInitialSetVariant[set]], jamo.initials[l]);
  // Medial sets: 0 after ㄱ ㅋ without a final, 1 after the others, 2 and 3 the same with a final.
  for (int set = 0; set < 4; ++set)
    for (int v = 0; v < 21; ++v)
      place(160 + set * 22 + v + 1, jamo.vowels[v][IsUnderVowel(v) ? set : set / 2], jamo.vowels[v]);
  for (int set = 0; set < 4; ++set)
    for (int t = 1; t < 28; ++t) place(248 + set * 28 + t, jamo.finals[t][set], jamo.finals[t]);
  return glyphs;
}

// Where the game's glyph sets mix syllables that Unifont draws with different variants, no placement can
// reproduce them all. Each glyph in turn takes the variant that makes the most syllables come out exactly as
// Unifont draws them, until no change gains one.
int RefinePlacement(GlyphTable& glyphs, const std::array<std::vector<Rows>, kGlyphs>& candidates,
                    const std::map<char32_t, UnifontGlyph>& font) {
  struct Target {
    ri3::SyllableGlyphs uses;
    Rows rows;
  };
  std::vector<Target> targets;
  std::array<std::vector<std::size_t>, kGlyphs> users;
  for (char32_t c = ri3::kFirstSyllable; c <= ri3::kLastSyllable; ++c) {
    const std::uint16_t code = ri3::JohabOfSyllable(c);
    const auto uses =
        ri3::GlyphsOfSyllable(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code));
    for (int g : {uses.initial, uses.medial, uses.final})
      users[static_cast<std::size_t>(g)].push_back(targets.size());
    targets.push_back({uses, font.at(c).rows});
  }
  const auto matches = [&](const Target& t) {
    for (std::size_t r = 0; r < 16; ++r)
      if ((glyphs[static_cast<std::size_t>(t.uses.initial)][r] |
           glyphs[static_cast<std::size_t>(t.uses.medial)][r] |
           glyphs[static_cast<std::size_t>(t.uses.final)][r]) != t.rows[r])
        return false;
    return true;
  };
  const auto score = [&](std::size_t g) {
    int n = 0;
    for (std::size_t i : users[g]) n += matches(targets[i]) ? 1 : 0;
    return n;
  };
  for (bool gained = true; gained;) {
    gained = false;
    for (std::size_t g = 0; g < kGlyphs; ++g) {
      int best = score(g);
      const Rows kept = glyphs[g];
      Rows bestRows = kept;
      for (const Rows& candidate : candidates[g]) {
        glyphs[g] = candidate;
        if (const int n = score(g); n > best) {
          best = n;
          bestRows = candidate;
        }
      }
      glyphs[g] = bestRows;
      gained = gained || bestRows != kept;
    }
  }
  int total = 0;
  for (const Target& t : targets) total += matches(t) ? 1 : 0;
  return total;
}

// The 360 glyphs: initial sets 0..7, medial sets 0..3, final sets 0..3, position 0 of each set blank.
std::vector<std::uint8_t> HangulGlyphs(const std::map<char32_t, UnifontGlyph>& font, int& identical) {
  std::array<std::vector<Rows>, kGlyphs> candidates;
  GlyphTable glyphs = PlaceByRule(RecoverJamo(font), candidates);
  identical = RefinePlacement(glyphs, candidates, font);
  std::vector<std::uint8_t> bytes(kGlyphs * 32, 0);
  for (std::size_t g = 0; g < kGlyphs; ++g)
    for (std::size_t r = 0; r < 16; ++r) {
      bytes[g * 32 + 2 * r] = static_cast<std::uint8_t>(glyphs[g][r] >> 8);
      bytes[g * 32 + 2 * r + 1] = static_cast<std::uint8_t>(glyphs[g][r] & 0xFF);
    }
  return bytes;
}

void WriteBinary(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteCp437Source(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path);
  out << "// Made by fontgen from GNU Unifont; do not edit.\n#include \"screen/cp437_font.hpp\"\n"
         "namespace ri3 {\nconst std::array<std::uint8_t, 4096> kCp437Font = {{\n";
  for (std::size_t i = 0; i < bytes.size(); ++i) out << int{bytes[i]} << (i % 16 == 15 ? ",\n" : ",");
  out << "}};\n}  // namespace ri3\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteNoticeHangulSource(const std::string& path, const std::map<char32_t, UnifontGlyph>& font) {
  std::ofstream out(path);
  out << "// Made by fontgen from GNU Unifont; do not edit.\n#include \"host/hangul_glyphs.hpp\"\n"
         "namespace ri3 {\nconst std::array<std::array<std::uint16_t, 16>, kNoticeHangulCount> kNoticeHangul "
         "= {{\n";
  const auto write = [&](char32_t first, char32_t last) {
    for (char32_t c = first; c <= last; ++c) {
      const auto it = font.find(c);
      if (it == font.end() || it->second.width != 16)
        throw std::runtime_error("Unifont has no 16x16 glyph for U+" + std::to_string(c));
      out << "{{";
      for (const std::uint16_t row : it->second.rows) out << row << ",";
      out << "}},\n";
    }
  };
  write(ri3::kFirstHangulSyllable, ri3::kLastHangulSyllable);
  write(ri3::kFirstHangulJamo, ri3::kLastHangulJamo);
  out << "}};\n}  // namespace ri3\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string unifont = "/usr/share/unifont/unifont.hex", cp437Source, english, hangul, noticeHangul;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--unifont")
      unifont = argv[i + 1];
    else if (a == "--cp437-source")
      cp437Source = argv[i + 1];
    else if (a == "--english")
      english = argv[i + 1];
    else if (a == "--hangul")
      hangul = argv[i + 1];
    else if (a == "--notice-hangul-source")
      noticeHangul = argv[i + 1];
    else {
      std::fprintf(stderr, "fontgen: unknown option %s\n", a.c_str());
      return 64;
    }
  }
  try {
    const auto font = ReadUnifontHex(unifont);
    const auto cp437 = Cp437Glyphs(font);
    if (!cp437Source.empty()) WriteCp437Source(cp437Source, cp437);
    if (!english.empty()) WriteBinary(english, cp437);
    if (!noticeHangul.empty()) WriteNoticeHangulSource(noticeHangul, font);
    if (!hangul.empty()) {
      // How many syllables come out as Unifont draws them is the fonts' test's to tell (built_fonts); the
      // build says nothing of a font made as it should be.
      int identical = 0;
      WriteBinary(hangul, HangulGlyphs(font, identical));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
