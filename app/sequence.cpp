#include "app/sequence.hpp"

#include "gfx/palette.hpp"
#include "text/fonts.hpp"

namespace ri3 {

void BlankColourRegisters(Game& game) {
  for (int index = 0; index < 16; ++index) WriteColourRegister(game, index, 0, 0, 0);
}

void RunGame(Game& game) {
  // The start-up checks switch into graphics mode when they pass; until they are in place the entry does.
  game.display.EnterGraphicsMode();
  RunScene(game, "Fonts", [](Game& g) { LoadFonts(g, "HANGUL.FNT", "ENGLISH.FNT"); });
  BlankColourRegisters(game);
}

}  // namespace ri3
