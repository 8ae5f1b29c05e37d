/*
 * Fades the last picture out, then switches to text mode and prints the farewell lines. The
 * colours must be read back before the fade, which starts from that record.
 */
#include "scenes/farewell.hpp"

#include <cmath>

#include "core/display.hpp"
#include "core/game.hpp"
#include "gfx/palette.hpp"
#include "gfx/palette_effects.hpp"
#include "input/mouse.hpp"

namespace ri3 {

namespace {

constexpr std::string_view kProgrammer = "Seo Ha-neul";

}  // namespace

void RunFarewellScene(Game& game) {
  // Fade from what is really on show, whatever the record says.
  ReadColours(game, 0, 15);
  MouseHide(game);
  FadeOut(game, 10000);
  Display& d = game.display;
  // The switch waits for the fade to end, so the picture is already gone when the mode changes.
  d.EnterTextMode();
  d.ClearText();
  d.SetTextColours(15, 1);
  d.PrintLine(CentredTitleLine(kGameTitle));
  d.SetTextColours(7, 0);
  d.LocateCursor(3, 3);
  d.PrintLine("Thank you for using 'RI3+'.");
  d.LocateCursor(4, 3);
  d.PrintLine("Programed by " + std::string(kProgrammer) + ".");
  d.LocateCursor(5, 3);
  d.PrintLine("Qolmaven");
}

}  // namespace ri3
