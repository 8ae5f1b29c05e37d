#pragma once
// Selection boards 2..6: one machine, five configurations. Each board turns a three-picture carousel of five
// face parts, on some boards flips a variant switch, and records its choice on OK.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "scenes/face_state.hpp"

namespace ri3 {

struct Game;

struct TrayPosition {
  int x, y;
};

struct SelectionBoard {
  int number;                       // 2..6
  std::string_view sideBankFile;    // carousel left and right places, and the tray copy
  std::string_view centreBankFile;  // carousel middle place
  std::string_view switchBankFile;  // empty: the board has no variant switch
  std::string_view panelFile;
  std::optional<TrayPosition> trayPosition;   // where the accepted picture is copied, if anywhere
  std::int16_t FaceSelection::*choiceField;   // receives the choice on OK
  std::int16_t FaceSelection::*variantField;  // flipped by the switch; null without a switch
  bool outlineCopy;                           // draws the face outline into tray slot 1 at the start
};

// Boards 2..5 copy their choice 5 pixels right of and 22 below the tray slot of their number.
constexpr TrayPosition TrayCopyPosition(int board) {
  return {110 * board - 45, 362};
}

inline constexpr std::array<SelectionBoard, 5> kSelectionBoards = {{
    {2, "BOARD2A.SPR", "BOARD2B.SPR", "BOARD2C.SPR", "BOARD2.SPR", TrayCopyPosition(2),
     &FaceSelection::board2Choice, &FaceSelection::board2Variant, true},
    {3, "BOARD3A.SPR", "BOARD3B.SPR", "BOARD3C.SPR", "BOARD3.SPR", TrayCopyPosition(3),
     &FaceSelection::board3Choice, &FaceSelection::board3Variant, false},
    {4, "BOARD4A.SPR", "BOARD4B.SPR", "", "BOARD4.SPR", TrayCopyPosition(4), &FaceSelection::board4Choice,
     nullptr, false},
    {5, "BOARD5A.SPR", "BOARD5B.SPR", "", "BOARD5.SPR", TrayCopyPosition(5), &FaceSelection::board5Choice,
     nullptr, false},
    {6, "BOARD6A.SPR", "BOARD6B.SPR", "BOARD6C.SPR", "BOARD6.SPR", std::nullopt, &FaceSelection::board6Choice,
     &FaceSelection::board6Variant, false},
}};

// Runs one board to its OK. Leaves the cursor hidden; the next board shows it when it is ready.
void RunSelectionBoard(Game& game, const SelectionBoard& board);

}  // namespace ri3
