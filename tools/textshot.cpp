// textshot: a picture of text drawn with the game's fonts, for a person to look at.
//   textshot --data DIR --out FILE.png [--scale N] LINE...
// Each LINE (UTF-8: ASCII and Hangul syllables) is converted to Johab and drawn with DrawText from the
// HANGUL.FNT and ENGLISH.FNT in DIR, white on black, one line every 20 rows; the picture is cut to the text
// and enlarged N times (default 3).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "host/headless_host.hpp"
#include "record/png_writer.hpp"
#include "screen/screen_render.hpp"
#include "text/fonts.hpp"
#include "text/johab.hpp"
#include "text/text_drawing.hpp"

namespace fs = std::filesystem;
using namespace ri3;

int main(int argc, char** argv) {
  std::string dataDir = ".", out;
  int scale = 3;
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--data" || a == "--out" || a == "--scale") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (a == "--data")
        dataDir = value;
      else if (a == "--out")
        out = value;
      else
        scale = std::max(1, std::stoi(value));
    } else {
      lines.push_back(a);
    }
  }
  if (out.empty() || lines.empty()) {
    std::fputs("usage: textshot --data DIR --out FILE.png [--scale N] LINE...\n", stderr);
    return 64;
  }
  const fs::path outPath = fs::absolute(out);
  try {
    HeadlessHost host{HostConfig{}};
    auto game = std::make_unique<Game>();
    game->host = &host;
    host.AttachDisplay(game->display);
    game->display.EnterGraphicsMode();
    game->folders = {dataDir, dataDir};
    LoadFonts(*game, kHangulFontFile, kLatinFontFile);

    constexpr int kMargin = 4, kLineStep = 20;
    int width = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string johab = Utf8ToJohab(lines[i]);
      DrawText(*game, kMargin, kMargin + kLineStep * static_cast<int>(i), johab, 15, -1);
      width = std::max(width, 8 * static_cast<int>(johab.size()));
    }
    width = std::min(width + 2 * kMargin, kScreenWidth);
    const int height = std::min(kLineStep * static_cast<int>(lines.size()) + kMargin, kScreenHeight);

    std::vector<std::uint32_t> screen(kScreenWidth * kScreenHeight);
    RenderScreen(game->display, screen);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width * scale * height * scale));
    for (int y = 0; y < height * scale; ++y)
      for (int x = 0; x < width * scale; ++x)
        picture[static_cast<std::size_t>(y * width * scale + x)] =
            screen[static_cast<std::size_t>(y / scale * kScreenWidth + x / scale)];
    WritePng(outPath, width * scale, height * scale, picture);
  } catch (const StartupStop&) {
    std::fputs("textshot: HANGUL.FNT or ENGLISH.FNT is not in the data folder\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "textshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
