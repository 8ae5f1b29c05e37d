#pragma once
// The face outline drawn from the player's measures.

#include "core/face_selection.hpp"

namespace ri3 {

struct Game;

// The open outline of 11 segments through 12 points, symmetric about column cx and hanging from row ty
// (rows ty..ty + 60), drawn from the current FaceMeasures. Draws nothing else and clears nothing.
void DrawFaceOutline(Game& game, int cx, int ty, int colour);

}  // namespace ri3
