#include "scenes/face_shape_board.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/game.hpp"
#include "gfx/image_files.hpp"
#include "gfx/palette.hpp"
#include "gfx/palette_effects.hpp"
#include "gfx/text_picture.hpp"
#include "input/mouse.hpp"
#include "scenes/face_outline.hpp"

namespace ri3 {

namespace {

// Button bank slots.
constexpr int kWidenUp = 1, kNarrowUp = 2, kWidenPressed = 3, kNarrowPressed = 4;
constexpr int kWidenButtonX = 350, kNarrowButtonX = 385;

// One row of controls per FaceMeasures element.
struct ControlRow {
  int outlineY;             // the outline row whose half-width the element is
  int buttonY;              // where the row's buttons are drawn
  int bandTop, bandBottom;  // the pointer rows that belong to this row's buttons
};
constexpr ControlRow kRows[4] = {{}, {243, 190, 192, 215}, {263, 230, 232, 255}, {273, 270, 272, 295}};

constexpr HotSpot kOk = {352, 309, 61, 12};
constexpr HotSpot kWidenColumn = {352, 192, 26, 103};
constexpr HotSpot kNarrowColumn = {387, 192, 26, 103};

// The control row whose band holds the pointer row, or 0 between the bands.
int RowAt(int pointerY) {
  for (int r = 1; r <= 3; ++r)
    if (kRows[r].bandTop <= pointerY && pointerY <= kRows[r].bandBottom) return r;
  return 0;
}

void DrawHandleBoxes(Game& game) {
  int colours[4] = {};
  for (int r = 1; r <= 3; ++r) {
    const int m = game.faceMeasures[r];
    colours[r] = (m == kFaceMeasuresSmallest[r] || m == kFaceMeasuresLargest[r]) ? 4 : 1;
  }
  auto box = [&](int r, int side) {
    const int x = kOutlineCentre + side * game.faceMeasures[r], y = kRows[r].outlineY;
    game.display.Box(x - 3, y - 3, x + 3, y + 3, colours[r]);
  };
  for (int r = 1; r <= 3; ++r) box(r, +1);
  for (int r = 3; r >= 1; --r) box(r, -1);
}

void Redraw(Game& game) {
  DrawPictureFile(game, 225, 183, kFaceShapeArea.name, DrawMode::kCopy);
  DrawFaceOutline(game.display, game.faceMeasures, kOutlineCentre, kOutlineTop, kOutlineColour);
  DrawHandleBoxes(game);
}

// A press in the widen (step +1) or narrow (step -1) column: the row is the one the press was read in.
void StepMeasure(Game& game, const SpriteBank& buttons, int pressY, int step) {
  const bool widen = step > 0;
  const int x = widen ? kWidenButtonX : kNarrowButtonX;
  const int row = RowAt(pressY);
  MouseHide(game);
  if (row != 0)
    DrawBankBlock(game, x, kRows[row].buttonY, widen ? kWidenPressed : kNarrowPressed, buttons,
                  DrawMode::kCopy);
  MouseWaitRelease(game);
  if (row != 0) {
    DrawBankBlock(game, x, kRows[row].buttonY, widen ? kWidenUp : kNarrowUp, buttons, DrawMode::kCopy);
    auto& m = game.faceMeasures[static_cast<std::size_t>(row)];
    m = static_cast<std::int16_t>(std::clamp(m + step, static_cast<int>(kFaceMeasuresSmallest[row]),
                                             static_cast<int>(kFaceMeasuresLargest[row])));
  }
  Redraw(game);
  MouseShow(game);
}

}  // namespace

std::array<int, kOutlineRows> MeasureOutline(Display& display) {
  std::array<int, kOutlineRows> widths{};
  for (int row = 0; row < kOutlineRows; ++row) {
    const int y = kOutlineTop + row;
    int x = kOutlineCentre;
    while (x <= kOutlineScanRight && display.GetPixel(x, y) != kOutlineColour) {
      display.SetPixel(x, y, 9);
      ++x;
    }
    widths[static_cast<std::size_t>(row)] = x - kOutlineCentre;
  }
  return widths;
}

void RunFirstSelectionBoard(Game& game) {
  for (const IndexedColour& c : kBoardColours)
    SetTargetColour(game, c.index, c.colour.red, c.colour.green, c.colour.blue);

  {
    SpriteBank buttons(kFaceShapeButtons);
    DrawPictureFile(game, 220, 160, kFaceShapePanel.name, DrawMode::kCopy);
    LoadSpriteBank(game, kFaceShapeButtons.name, buttons);
    for (int r = 1; r <= 3; ++r) game.faceMeasures[static_cast<std::size_t>(r)] = kFaceMeasuresAtStart[r];
    DrawFaceOutline(game.display, game.faceMeasures, kOutlineCentre, kOutlineTop, kOutlineColour);
    DrawHandleBoxes(game);  // the start values lie inside their ranges: colour 1
    FadeToTarget(game, 30000);
    MouseShow(game);

    for (;;) {
      const MouseState press = MouseWaitPress(game);
      if (press.buttons != 1) continue;  // only the left button alone is a click
      if (MouseInside(game, kOk)) break;
      if (MouseInside(game, kWidenColumn))
        StepMeasure(game, buttons, press.y, +1);
      else if (MouseInside(game, kNarrowColumn))
        StepMeasure(game, buttons, press.y, -1);
    }
  }

  MouseHide(game);
  DrawPictureFile(game, 350, 307, kOkPressed.name, DrawMode::kCopy);
  MouseWaitRelease(game);
  TextWriter profile(game, game.folders.face, std::string(kFaceFileName));
  // Drawn again over the handle boxes, so that the scan meets the outline itself.
  DrawFaceOutline(game.display, game.faceMeasures, kOutlineCentre, kOutlineTop, kOutlineColour);
  for (const int width : MeasureOutline(game.display)) profile.Write(" " + std::to_string(width) + " \r\n");
  profile.Close();

  std::vector<std::string> closing(170);
  ReadTextPicture(game, kFaceShapeClosing.name, closing);
  DissolveTextPicture(game, 220, 160, closing, 0, kFaceShapeClosing.name);
}

}  // namespace ri3
