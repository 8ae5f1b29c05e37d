/*
 * Copies one of three fixed sixteen-colour sets into the current palette through SetColour, with
 * apply false so that the screen keeps its colours until something writes the registers.
 */
#include "gfx/palette_schemes.hpp"

#include "core/game.hpp"
#include "gfx/palette.hpp"

namespace ri3 {

void SetPaletteScheme(Game& game, int scheme) {
  const ColourSet* colours = scheme == 2   ? &kScheme2
                             : scheme == 3 ? &kScheme3
                             : scheme == 4 ? &kScheme4
                                           : nullptr;
  if (!colours) return;
  for (int index = 0; index < 16; ++index) {
    const Rgb6& c = (*colours)[static_cast<std::size_t>(index)];
    SetColour(game, index, c.red, c.green, c.blue, false);
  }
}

}  // namespace ri3
