#pragma once
// The screen all six boards are played on: frames, the tiled field, the title and the five-slot part tray.

namespace ri3 {

struct Game;

// Where tray slot k (1..5) is drawn; the boards leave their choices inside these slots.
constexpr int TraySlotX(int k) {
  return 110 * k - 50;
}
inline constexpr int kTraySlotY = 340;

// Draws the backdrop once; waits for nothing.
void DrawBoardBackdrop(Game& game);

}  // namespace ri3
