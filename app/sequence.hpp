#pragma once
// The program's one pass from the start-up screen to the farewell.

namespace ri3 {

struct Game;

// Every colour register to black; the palette records are left alone.
void BlankColourRegisters(Game& game);

// Runs the whole sequence of steps on a zero-filled Game whose host is set.
void RunGame(Game& game);

}  // namespace ri3
