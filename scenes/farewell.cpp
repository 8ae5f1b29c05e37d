#include "scenes/farewell.hpp"

#include <cmath>

#include "app/game.hpp"
#include "gfx/palette.hpp"
#include "gfx/palette_effects.hpp"
#include "input/mouse.hpp"

namespace ri3 {

namespace {

constexpr std::string_view kProgrammer = "Seo Ha-neul";

}  // namespace

std::string CentredTitleLine(std::string_view title) {
  const double half = (static_cast<double>(title.size()) + 1) / 2;
  // One run rounds down and the other up, so the line is always 80 characters.
  const auto left = static_cast<std::size_t>(std::nearbyint(39 - half));
  const auto right = static_cast<std::size_t>(std::nearbyint(40 - half));
  return std::string(left, ' ') + '"' + std::string(title) + '"' + std::string(right, ' ');
}

void RunFarewellScene(Game& game) {
  // Fade from what is really on show, whatever the record says.
  ReadColours(game, 0, 15);
  MouseHide(game);
  FadeOut(game, 10000);
  Display& d = game.display;
  d.EnterTextMode();
  d.ClearText();
  d.SetTextColours(15, 1);
  d.PrintLine(CentredTitleLine("MIRAVELLO 3 plus"));
  d.SetTextColours(7, 0);
  d.LocateCursor(3, 3);
  d.PrintLine("Thank you for using 'RI3+'.");
  d.LocateCursor(4, 3);
  d.PrintLine("Programed by " + std::string(kProgrammer) + ".");
  d.LocateCursor(5, 3);
  d.PrintLine("Qolmaven");
}

}  // namespace ri3
