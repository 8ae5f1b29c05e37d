#pragma once
// The screen all six boards are played on: frames, the tiled field, the title and the five-slot part tray.

#include "gfx/image_files.hpp"

namespace ri3 {

struct Game;

// The tile the field is paved with, edge to edge from (35, 100); the title, also shown by the intro; the
// tray's five slots, its pictures in slots 1..5.
inline constexpr PictureFormat kBackdropTile = {"BACK.SPR", 95, 93};
inline constexpr PictureFormat kTitlePicture = {"MV3.SPR", 412, 70, true};
inline constexpr BankFormat kTrayBank = {"BOARD0.SPR", 5152, 5, 85, 130, false, 5};

// Where tray slot k (1..5) is drawn; the boards leave their choices inside these slots.
constexpr int TraySlotX(int k) {
  return 110 * k - 50;
}
inline constexpr int kTraySlotY = 340;

// Draws the backdrop once; waits for nothing.
void DrawBoardBackdrop(Game& game);

}  // namespace ri3
