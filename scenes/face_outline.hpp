#pragma once
// The face outline drawn from the player's measures: the face shape board edits it, board 2 shows a copy of
// it in the tray, and the face preview tool measures it as the board does.

#include "core/display.hpp"
#include "core/face_selection.hpp"

namespace ri3 {

// The open outline of 11 segments through 12 points, symmetric about column cx and hanging from row ty
// (rows ty..ty + 60), drawn on display from measures (elements 1..3, the half-widths at rows ty + 20, + 40,
// + 50). Draws nothing else and clears nothing.
void DrawFaceOutline(Display& display, const FaceMeasures& measures, int cx, int ty, int colour);

}  // namespace ri3
