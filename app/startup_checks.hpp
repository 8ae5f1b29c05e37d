#pragma once
// The checks on the text screen before anything is drawn: data files, display adapter, mouse driver.

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace ri3 {

struct Game;

// The data files the run needs, in the order they are tested, spelled as the checks print them.
inline constexpr std::array<std::string_view, 59> kRequiredFiles = {
    "LOGO.SPR",    "QOLM.SPR",    "MV3.SPR",     "BACK.SPR",    "LINE.SPR",    "BOARD0.SPR",  "BOARD1.SPR",
    "BOARD1a.SPR", "BOARD1b.SPR", "BOARD1c.SPR", "BOARD1x.SPR", "BOARD2.SPR",  "BOARD2a.SPR", "BOARD2b.SPR",
    "BOARD2c.SPR", "BOARD2d.SPR", "BOARD2X.SPR", "BOARD3.SPR",  "BOARD3a.SPR", "BOARD3b.SPR", "BOARD3c.SPR",
    "BOARD4.SPR",  "BOARD4a.SPR", "BOARD4b.SPR", "BOARD5.SPR",  "BOARD5a.SPR", "BOARD5b.SPR", "BOARD6.SPR",
    "BOARD6a.SPR", "BOARD6b.SPR", "BOARD6c.SPR", "CIRCLE.SPR",  "ANI1.SPR",    "ANI2.SPR",    "ANI3.SPR",
    "ANI4.SPR",    "ANI5.SPR",    "ANI6.SPR",    "DATA1.BSP",   "DATA1.SPR",   "DATA2.BSP",   "DATA2a.SPR",
    "DATA2b.SPR",  "DATA3.BSP",   "DATA3a.SPR",  "DATA3b.SPR",  "DATA4.BSP",   "DATA4.SPR",   "DATA5.BSP",
    "DATA5.SPR",   "DATA6A.BSP",  "DATA6B.BSP",  "DATA6A.SPR",  "DATA6B.SPR",  "LVA.SPR",     "LVB.SPR",
    "LVC.SPR",     "LVD.SPR",     "LVE.SPR",
};

// The display adapter class: "VGA", "CGA", "EGA", "MDA", "PGA", or "" when not recognised.
std::string DetectAdapter(Game& game);

// Tests each name in turn, reporting "Found NAME" over the last report on row 3. At the first name missing,
// prints the error on rows 3 and 4, gives the name in `missing` and returns false; later names are not
// tested.
bool CheckRequiredFiles(Game& game, std::span<const std::string_view> names, std::string* missing = nullptr);

// Clears the text screen, shows the title bar and runs the checks, each reporting as it goes. The first
// failure leaves its message on the text screen and throws StartupStop; when all pass the display is in
// graphics mode.
void RunStartupChecks(Game& game);

}  // namespace ri3
