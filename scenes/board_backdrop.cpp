#include "scenes/board_backdrop.hpp"

#include "core/game.hpp"
#include "gfx/image_files.hpp"

namespace ri3 {

void DrawBoardBackdrop(Game& game) {
  Display& screen = game.display;
  // The outer frames run one pixel past the screen on the right and bottom; the clipping keeps what shows.
  screen.Box(0, 0, 640, 480, 14);
  screen.Box(1, 1, 639, 479, 10);
  screen.FilledBox(1, 1, 638, 478, 12);
  screen.Box(34, 99, 606, 473, 10);
  screen.Box(35, 100, 606, 473, 14);

  for (int r = 1; r <= 4; ++r)
    for (int c = 0; c <= 5; ++c) DrawPictureFile(game, 35 + 95 * c, 7 + 93 * r, "BACK.SPR", DrawMode::kCopy);

  DrawPictureFile(game, 114, 25, "MV3.SPR", DrawMode::kCopy);

  SpriteBank tray(5152, 5);
  LoadSpriteBank(game, "BOARD0.SPR", tray);
  for (int k = 1; k <= 5; ++k) DrawBankBlock(game, TraySlotX(k), kTraySlotY, k, tray, DrawMode::kCopy);
}

}  // namespace ri3
