#include "app/sequence.hpp"

#include "app/startup_checks.hpp"
#include "gfx/palette.hpp"

namespace ri3 {

void BlankColourRegisters(Game& game) {
  for (int index = 0; index < 16; ++index) WriteColourRegister(game, index, 0, 0, 0);
}

void RunGame(Game& game) {
  RunScene(game, "StartupChecks", RunStartupChecks);
  BlankColourRegisters(game);
}

}  // namespace ri3
