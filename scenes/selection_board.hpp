#pragma once
// Selection boards 2..6: one machine, five configurations. Each board turns a three-picture carousel of five
// face parts, on some boards flips a variant switch, and records its choice on OK.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/face_selection.hpp"
#include "gfx/image_files.hpp"

namespace ri3 {

struct Game;

struct TrayPosition {
  int x, y;
};

// The files every board declares alike, each board its own: the panel at (168, 183), the carousel's left
// and right places (and the tray copy), its middle place, the variant switch.
constexpr PictureFormat BoardPanel(std::string_view name) {
  return {name, 308, 117};
}
constexpr BankFormat SideBank(std::string_view name) {
  return {name, 3244, 5, 75, 90, false, 5};
}
constexpr BankFormat CentreBank(std::string_view name) {
  return {name, 3244, 5, 77, 90, true, 5};
}
constexpr BankFormat SwitchBank(std::string_view name) {
  return {name, 616, 2, 66, 18, false, 2};
}
// The files all boards share: the arrows (previous, next: up in slots 1, 2, pressed in 3, 4) and the closing
// picture.
inline constexpr BankFormat kArrowBank = {"BOARD2D.SPR", 452, 4, 33, 29, false, 4};
inline constexpr PictureFormat kSelectionClosing = {"BOARD2X.SPR", 308, 117};

struct SelectionBoard {
  int number;  // 2..6
  PictureFormat panel;
  BankFormat side;
  BankFormat centre;
  std::optional<BankFormat> switches;         // none: the board has no variant switch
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
    {2, BoardPanel("BOARD2.SPR"), SideBank("BOARD2A.SPR"), CentreBank("BOARD2B.SPR"),
     SwitchBank("BOARD2C.SPR"), TrayCopyPosition(2), &FaceSelection::board2Choice,
     &FaceSelection::board2Variant, true},
    {3, BoardPanel("BOARD3.SPR"), SideBank("BOARD3A.SPR"), CentreBank("BOARD3B.SPR"),
     SwitchBank("BOARD3C.SPR"), TrayCopyPosition(3), &FaceSelection::board3Choice,
     &FaceSelection::board3Variant, false},
    {4, BoardPanel("BOARD4.SPR"), SideBank("BOARD4A.SPR"), CentreBank("BOARD4B.SPR"), std::nullopt,
     TrayCopyPosition(4), &FaceSelection::board4Choice, nullptr, false},
    {5, BoardPanel("BOARD5.SPR"), SideBank("BOARD5A.SPR"), CentreBank("BOARD5B.SPR"), std::nullopt,
     TrayCopyPosition(5), &FaceSelection::board5Choice, nullptr, false},
    {6, BoardPanel("BOARD6.SPR"), SideBank("BOARD6A.SPR"), CentreBank("BOARD6B.SPR"),
     SwitchBank("BOARD6C.SPR"), std::nullopt, &FaceSelection::board6Choice, &FaceSelection::board6Variant,
     false},
}};

// Runs one board to its OK. Leaves the cursor hidden; the next board shows it when it is ready.
void RunSelectionBoard(Game& game, const SelectionBoard& board);

}  // namespace ri3
