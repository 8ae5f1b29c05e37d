/*
 * Runs one selection board from its table entry: it loads the entry's sprite banks, draws the
 * panel and the carousel, then handles mouse presses until OK is clicked. Arrow clicks move a
 * choice of 1 to 5 that lives in a local variable, while the switch writes its field of the game's
 * selection at once. After OK the accepted picture goes to the tray if the board has a place
 * there, the banks are freed, and the choice is stored before the closing picture is dissolved
 * over the panel.
 */
#include "scenes/selection_board.hpp"

#include <memory>
#include <string>
#include <vector>

#include "core/game.hpp"
#include "gfx/image_files.hpp"
#include "gfx/text_picture.hpp"
#include "input/mouse.hpp"
#include "scenes/face_outline.hpp"

namespace ri3 {

namespace {

constexpr int kPreviousUp = 1, kNextUp = 2, kPreviousPressed = 3, kNextPressed = 4;  // arrow bank slots
constexpr int kSwitchAtZero = 1, kSwitchAtOne = 2;                                   // switch bank slots

constexpr HotSpot kOk = {404, 281, 61, 12};
constexpr HotSpot kPrevious = {403, 234, 30, 27};
constexpr HotSpot kNext = {438, 234, 30, 27};
constexpr HotSpot kSwitch = {403, 206, 63, 13};

// The five choices form a ring: stepping back from 1 gives 5, and Next closes it the other way.
int Previous(int choice) {
  return choice == 1 ? 5 : choice - 1;
}
int Next(int choice) {
  return choice == 5 ? 1 : choice + 1;
}

// The pictures a board draws from; released before the closing picture is read.
struct Banks {
  explicit Banks(const SelectionBoard& board) : side(board.side), centre(board.centre) {}
  SpriteBank side;
  SpriteBank centre;
  SpriteBank arrows{kArrowBank};
  // Stays empty on a board without a switch, so FlipVariant may dereference it only when
  // RunSelectionBoard has filled it.
  std::optional<SpriteBank> switches;
};

// At choice 1 the three places show pictures 5, 1 and 2. The middle one has its own bank because
// its blocks are 77 wide, not 75.
void DrawCarousel(Game& game, const Banks& banks, int choice) {
  DrawBankBlock(game, 173, 205, Previous(choice), banks.side, DrawMode::kCopy);
  DrawBankBlock(game, 250, 205, choice, banks.centre, DrawMode::kCopy);
  DrawBankBlock(game, 327, 205, Next(choice), banks.side, DrawMode::kCopy);
}

// An arrow: pressed until the release, wherever the pointer is let go, then the step.
int TurnCarousel(Game& game, const Banks& banks, int choice, bool forward) {
  const int x = forward ? 437 : 402;
  MouseHide(game);
  DrawBankBlock(game, x, 233, forward ? kNextPressed : kPreviousPressed, banks.arrows, DrawMode::kCopy);
  MouseWaitRelease(game);
  DrawBankBlock(game, x, 233, forward ? kNextUp : kPreviousUp, banks.arrows, DrawMode::kCopy);
  choice = forward ? Next(choice) : Previous(choice);
  DrawCarousel(game, banks, choice);
  MouseShow(game);
  return choice;
}

void FlipVariant(Game& game, const Banks& banks, std::int16_t& variant) {
  MouseHide(game);
  MouseWaitRelease(game);
  // The test reads the value before the flip: at 0 it draws the picture for 1, and only then does
  // the field become 1.
  DrawBankBlock(game, 402, 204, variant == 0 ? kSwitchAtOne : kSwitchAtZero, *banks.switches,
                DrawMode::kCopy);
  MouseShow(game);
  variant = variant == 0 ? 1 : 0;
}

}  // namespace

void RunSelectionBoard(Game& game, const SelectionBoard& board) {
  // A switch needs both the bank to draw and the field to flip; with either missing its area
  // ignores clicks.
  const bool hasSwitch = board.switches && board.variantField != nullptr;
  auto banks = std::make_unique<Banks>(board);
  LoadSpriteBank(game, board.side.name, banks->side);
  LoadSpriteBank(game, board.centre.name, banks->centre);
  LoadSpriteBank(game, kArrowBank.name, banks->arrows);
  if (hasSwitch) {
    banks->switches.emplace(*board.switches);
    LoadSpriteBank(game, board.switches->name, *banks->switches);
  }

  // The switch is not drawn yet: the panel shows it at 0 until the first click.
  DrawPictureFile(game, 168, 183, board.panel.name, DrawMode::kCopy);
  DrawCarousel(game, *banks, 1);
  if (board.outlineCopy) DrawFaceOutline(game.display, game.faceMeasures, 99, 377, 15);
  MouseShow(game);
  int choice = 1;

  for (;;) {
    const MouseState press = MouseWaitPress(game);
    if (press.buttons != 1) continue;  // only the left button alone is a click
    if (MouseInside(game, kOk)) break;
    if (MouseInside(game, kPrevious))
      choice = TurnCarousel(game, *banks, choice, false);
    else if (MouseInside(game, kNext))
      choice = TurnCarousel(game, *banks, choice, true);
    else if (hasSwitch && MouseInside(game, kSwitch))
      FlipVariant(game, *banks, game.faceSelection.*board.variantField);
  }

  // This must come before the banks are freed, since the tray copy is drawn from the carousel's
  // side bank.
  if (board.trayPosition)
    DrawBankBlock(game, board.trayPosition->x, board.trayPosition->y, choice, banks->side, DrawMode::kCopy);
  banks.reset();
  MouseHide(game);
  // The face shape board's OK pressed (kOkPressed), spelled as these boards open it.
  DrawPictureFile(game, 402, 279, "BOARD1C.SPR", DrawMode::kCopy);
  MouseWaitRelease(game);
  // The choice reaches the game's selection only here, so turning the carousel alone records
  // nothing.
  game.faceSelection.*board.choiceField = static_cast<std::int16_t>(choice);

  std::vector<std::string> closing(119);
  ReadTextPicture(game, kSelectionClosing.name, closing);
  DissolveTextPicture(game, 168, 183, closing, 0, kSelectionClosing.name);
}

}  // namespace ri3
