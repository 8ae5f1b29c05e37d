// fontgen: the game's bitmap fonts from GNU Unifont.
//   --cp437-source FILE   the text screen's CP437 glyphs as a C++ source file
//   --english FILE        ENGLISH.FNT: 256 glyphs of 8x16 in code page 437 order

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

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

void WriteBinary(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteCp437Source(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path);
  out << "// Made by fontgen from GNU Unifont; do not edit.\n#include \"host/cp437_font.hpp\"\n"
         "namespace ri3 {\nconst std::array<std::uint8_t, 4096> kCp437Font = {{\n";
  for (std::size_t i = 0; i < bytes.size(); ++i) out << int{bytes[i]} << (i % 16 == 15 ? ",\n" : ",");
  out << "}};\n}  // namespace ri3\n";
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string unifont = "/usr/share/unifont/unifont.hex", cp437Source, english;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--unifont")
      unifont = argv[i + 1];
    else if (a == "--cp437-source")
      cp437Source = argv[i + 1];
    else if (a == "--english")
      english = argv[i + 1];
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
