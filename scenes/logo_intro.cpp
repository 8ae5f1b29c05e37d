#include "scenes/logo_intro.hpp"

#include <string_view>

#include "core/game.hpp"
#include "gfx/image_files.hpp"
#include "gfx/palette.hpp"
#include "gfx/palette_effects.hpp"
#include "gfx/palette_schemes.hpp"
#include "gfx/waits.hpp"
#include "scenes/board_backdrop.hpp"
#include "text/text_drawing.hpp"

namespace ri3 {

namespace {

// Three copies of a text: two in the frame colour a pixel either side of the one in the face colour.
void DrawFramedText(Game& game, int x, int y, std::string_view text, int frame, int face) {
  DrawText(game, x - 1, y, text, frame, -1);
  DrawText(game, x + 1, y, text, frame, -1);
  DrawText(game, x, y, text, face, -1);
}

}  // namespace

void FlareToWhite(Game& game) {
  Palette& p = game.currentPalette;
  for (int step = 1; step <= 63; ++step) {
    for (std::size_t i = 1; i < 16; ++i) {
      RaiseTowardsWhite(p.red[i]);
      RaiseTowardsWhite(p.green[i]);
      RaiseTowardsWhite(p.blue[i]);
      WriteColourRegister(game, static_cast<int>(i), p.red[i], p.green[i], p.blue[i]);
    }
    WaitMicroseconds(game, 30000);
    WaitMicroseconds(game, 30000);
  }
}

void RunLogoScene(Game& game) {
  SetPaletteScheme(game, 2);
  game.display.FilledBox(0, 190, 639, 273, 1);
  DrawPictureFile(game, 175, 200, kLogoPicture.name, DrawMode::kCopy);
  FadeIn(game, 30000);
  WaitSeconds(game, 3);
  FlareToWhite(game);
  FadeOut(game, 5000);
}

void RunIntroScene(Game& game) {
  Display& d = game.display;
  d.FilledBox(0, 0, 639, 479, 0);
  SetPaletteScheme(game, 3);
  // Boxes wider than the screen: only their top and bottom edges show, as full-width lines.
  d.Box(-1, 181, 641, 279, 10);
  d.Box(-1, 185, 641, 275, 10);
  d.Box(-1, 188, 641, 272, 11);
  d.FilledBox(0, 190, 640, 270, 12);
  DrawPictureFile(game, 114, 200, kTitlePicture.name, DrawMode::kCopy);
  DrawFramedText(game, 192, 350, kSpacedTitle, 5, 4);
  DrawFramedText(game, 200, 380, kSpacedCredit, 12, 15);
  FadeIn(game, 30000);
  WaitSeconds(game, 3);
  // Saves the colours on show, scheme 3, as the target the first board fades back to.
  FadeToColour(game, 63, 63, 63, 30000);
}

}  // namespace ri3
