#pragma once
// The program's record of its colours and the colour register operations.

#include "core/game.hpp"

namespace ri3 {

// Entry index of CurrentPalette takes the colour; with apply the register is written too.
void SetColour(Game& game, int index, int red, int green, int blue, bool apply);
// Entry index of TargetPalette takes the colour; no register changes.
void SetTargetColour(Game& game, int index, int red, int green, int blue);
// Registers first..last (either order) are read back into CurrentPalette.
void ReadColours(Game& game, int first, int last);
// The register write sequence: index, then red, green, blue.
void WriteColourRegister(Game& game, int index, int red, int green, int blue);

// One step of a fade to white: a component below 63 rises by one.
constexpr void RaiseTowardsWhite(std::int16_t& component) {
  if (component < 63) ++component;
}

}  // namespace ri3
