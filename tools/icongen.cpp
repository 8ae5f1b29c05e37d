// The window's icon, drawn at build time from the SVG the desktop entry and the page use:
//   icongen --svg ri3plus.svg --size N --source OUT.cpp
// writes kWindowIcon (host/window_icon.hpp): N x N pixels, 0xAARRGGBB, rows from the top.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/data_art.hpp"

int main(int argc, char** argv) {
  std::string svg, source;
  int size = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--svg")
      svg = argv[i + 1];
    else if (a == "--size")
      size = std::stoi(argv[i + 1]);
    else if (a == "--source")
      source = argv[i + 1];
  }
  if (svg.empty() || source.empty() || size < 1) {
    std::fputs("usage: icongen --svg FILE --size N --source OUT.cpp\n", stderr);
    return 64;
  }
  try {
    const ri3::data::RgbaImage icon = ri3::data::RenderSvg(svg, size);
    std::ofstream out(source);
    out << "// Made by icongen from " << std::filesystem::path(svg).filename().string()
        << "; do not edit.\n#include \"host/window_icon.hpp\"\nnamespace ri3 {\n"
           "const std::array<std::uint32_t, kWindowIconSize * kWindowIconSize> kWindowIcon = {{\n";
    for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
      const ri3::data::Rgba& p = icon.pixels[i];
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%02X%02X%02X%02Xu", p.a, p.r, p.g, p.b);
      out << hex << (i % 8 == 7 ? ",\n" : ",");
    }
    out << "}};\n}  // namespace ri3\n";
    if (!out) throw std::runtime_error("cannot write " + source);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icongen: %s\n", e.what());
    return 1;
  }
  return 0;
}
