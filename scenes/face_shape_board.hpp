#pragma once
// Board 1, the face shape board: the player widens and narrows the face outline at three heights, and OK
// measures the finished outline row by row into FACE.DAT.

#include <array>

#include "core/display.hpp"
#include "gfx/image_files.hpp"
#include "gfx/palette_schemes.hpp"

namespace ri3 {

struct Game;

// The board's files, drawn at (220, 160) (panel and closing picture), (225, 183) (the editing area).
inline constexpr PictureFormat kFaceShapePanel = {"BOARD1.SPR", 200, 168};
inline constexpr PictureFormat kFaceShapeArea = {"BOARD1a.SPR", 120, 120};
// Widen and narrow, up (slots 1, 2) and pressed (3, 4).
inline constexpr BankFormat kFaceShapeButtons = {"BOARD1b.SPR", 452, 6, 32, 26, false, 4};
// OK pressed; every selection board shows it too.
inline constexpr PictureFormat kOkPressed = {"BOARD1c.SPR", 66, 17};
inline constexpr PictureFormat kFaceShapeClosing = {"BOARD1X.SPR", 200, 168};

// The outline: its centre column, its top row, its colour. OK scans rows kOutlineTop..kOutlineTop + 60
// rightwards from the centre up to kOutlineScanRight for this colour, so the board's art must not use it
// there.
inline constexpr int kOutlineCentre = 285, kOutlineTop = 223, kOutlineColour = 14;
inline constexpr int kOutlineScanRight = 345;

// The colours this board sets over scheme 3 (the logo's) before it fades in. Every board and the backdrop
// are shown in the palette that makes.
inline constexpr std::array<IndexedColour, 4> kBoardColours = {{
    {6, {35, 30, 36}},
    {7, {32, 27, 33}},
    {8, {28, 23, 29}},
    {9, {63, 49, 37}},
}};
inline constexpr ColourSet kBoardPalette = WithColours(kScheme3, kBoardColours);

// The outline's rows kOutlineTop..kOutlineTop + 60, one half-width each in FACE.DAT, a line
// " N " CR LF per row.
inline constexpr int kOutlineRows = 61;

// Scans each outline row rightwards from the centre for the outline, filling the way in colour 9, and gives
// the half-widths found (61 where the scan meets no outline up to kOutlineScanRight).
std::array<int, kOutlineRows> MeasureOutline(Display& display);

// Runs the board to its OK; writes FaceMeasures and FACE.DAT. Leaves the cursor hidden.
void RunFirstSelectionBoard(Game& game);

}  // namespace ri3
