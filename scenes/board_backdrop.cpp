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

  const int w = kBackdropTile.width, h = kBackdropTile.height;
  for (int r = 1; r <= 4; ++r)
    for (int c = 0; c <= 5; ++c)
      DrawPictureFile(game, 35 + w * c, 100 + h * (r - 1), kBackdropTile.name, DrawMode::kCopy);

  DrawPictureFile(game, 114, 25, kTitlePicture.name, DrawMode::kCopy);

  SpriteBank tray(kTrayBank);
  LoadSpriteBank(game, kTrayBank.name, tray);
  for (int k = 1; k <= 5; ++k) DrawBankBlock(game, TraySlotX(k), kTraySlotY, k, tray, DrawMode::kCopy);
}

}  // namespace ri3
