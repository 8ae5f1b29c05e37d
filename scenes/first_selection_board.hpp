#pragma once
// Board 1, the face shape board: the player widens and narrows the face outline at three heights, and OK
// measures the finished outline row by row into FACE.DAT.

namespace ri3 {

struct Game;

// The face profile (FACE.DAT) has 61 lines, one per outline row 223..283, each the right half-width as
// " N " CR LF.

// Runs the board to its OK; writes FaceMeasures and FACE.DAT. Leaves the cursor hidden.
void RunFirstSelectionBoard(Game& game);

}  // namespace ri3
