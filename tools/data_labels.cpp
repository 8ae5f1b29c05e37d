/*
 * Paints labels by drawing them with the game's own text code on a headless scratch screen and
 * copying the ink into the picture. The fonts are loaded once, when the painter is made, and the
 * returned function keeps that game state alive. Copies of the painter share the one scratch
 * screen.
 */
#include "tools/data_labels.hpp"

#include <memory>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "host/headless_host.hpp"
#include "text/fonts.hpp"
#include "text/johab.hpp"
#include "text/text_drawing.hpp"

namespace ri3::data {
namespace {

// The game keeps a pointer to the host, so the host is declared first and destroyed last, and the
// pair must stay at one address once wired up.
struct FontGame {
  HeadlessHost host{HostConfig{}};
  Game game;
};

constexpr int kOrigin = 16;  // labels are drawn here on the scratch screen, away from its edges

}  // namespace

LabelPainter MakeFontPainter(const std::filesystem::path& fontDir) {
  auto fonts = std::make_shared<FontGame>();
  fonts->game.host = &fonts->host;
  fonts->host.AttachDisplay(fonts->game.display);
  fonts->game.display.EnterGraphicsMode();
  fonts->game.folders = {fontDir, fontDir};
  try {
    LoadFonts(fonts->game, kHangulFontFile, kLatinFontFile);
  } catch (const StartupStop&) {
    throw BuildError(fontDir.string() + ": HANGUL.FNT or ENGLISH.FNT is missing");
  }

  return [fonts](Mapped& m, const Label& label) {
    std::string johab;
    try {
      johab = Utf8ToJohab(label.text);
    } catch (const std::exception& e) {
      throw BuildError("label on line " + std::to_string(label.line) + ": " + e.what());
    }
    Display& d = fonts->game.display;
    // Eight pixels per Johab byte: a two-byte syllable and two ASCII letters make 4 bytes, or 32
    // pixels.
    const int width = 8 * static_cast<int>(johab.size());
    if (kOrigin + width > kScreenWidth)
      throw BuildError("label on line " + std::to_string(label.line) + " is wider than the screen");
    // Wipes the ink of the previous label, which the scan below would otherwise copy again.
    d.FilledBox(0, 0, kScreenWidth - 1, kOrigin + 16, 0);
    DrawText(fonts->game, kOrigin, kOrigin, johab, 1, -1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < width; ++x) {
        // Colour 1 merely marks ink here; the label's own colour is written below.
        if (d.GetPixel(kOrigin + x, kOrigin + y) != 1) continue;
        const int px = label.x + x, py = label.y + y;
        if (px < 0 || py < 0 || px >= m.width || py >= m.height)
          throw BuildError("label \"" + label.text + "\" on line " + std::to_string(label.line) +
                           " reaches beyond the " + std::to_string(m.width) + "x" + std::to_string(m.height) +
                           " picture");
        const std::size_t i = static_cast<std::size_t>(py * m.width + px);
        m.colour[i] = static_cast<std::uint8_t>(label.colour);
        m.opaque[i] = 1;
      }
  };
}

}  // namespace ri3::data
