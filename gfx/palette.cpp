/*
 * Stores colours in the two palettes held in Game and passes them to and from the display's colour
 * registers. Setting a current colour can write its register in the same call, setting a target
 * colour leaves the display alone, and reading back goes from the registers to the current
 * palette. Storing and reading back both check that an index is 0..15 before they touch a palette.
 */
#include "gfx/palette.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/game.hpp"

namespace ri3 {

namespace {

std::size_t CheckedIndex(int index) {
  if (index < 0 || index > 15)
    throw GameError(ErrorKind::SubscriptOutOfRange, "colour index " + std::to_string(index));
  return static_cast<std::size_t>(index);
}

}  // namespace

void WriteColourRegister(Game& game, int index, int red, int green, int blue) {
  game.display.WriteRegister(index, red, green, blue);
}

void SetColour(Game& game, int index, int red, int green, int blue, bool apply) {
  const std::size_t i = CheckedIndex(index);
  game.currentPalette.red[i] = static_cast<std::int16_t>(red);
  game.currentPalette.green[i] = static_cast<std::int16_t>(green);
  game.currentPalette.blue[i] = static_cast<std::int16_t>(blue);
  if (apply) WriteColourRegister(game, index, red, green, blue);
}

void SetTargetColour(Game& game, int index, int red, int green, int blue) {
  const std::size_t i = CheckedIndex(index);
  game.targetPalette.red[i] = static_cast<std::int16_t>(red);
  game.targetPalette.green[i] = static_cast<std::int16_t>(green);
  game.targetPalette.blue[i] = static_cast<std::int16_t>(blue);
}

void ReadColours(Game& game, int first, int last) {
  if (last < first) std::swap(first, last);
  // Both ends are checked before the first read, so a bad range throws with the palette untouched.
  CheckedIndex(first);
  CheckedIndex(last);
  for (int index = first; index <= last; ++index) {
    const Rgb6 c = game.display.ReadRegister(index);
    const auto i = static_cast<std::size_t>(index);
    game.currentPalette.red[i] = c.red;
    game.currentPalette.green[i] = c.green;
    game.currentPalette.blue[i] = c.blue;
  }
}

}  // namespace ri3
