#include "app/sequence.hpp"

#include <string>
#include <string_view>

#include "app/startup_checks.hpp"
#include "core/game.hpp"
#include "gfx/palette.hpp"
#include "scenes/board_backdrop.hpp"
#include "scenes/farewell.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/logo_intro.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/selection_board.hpp"
#include "scenes/shaded_face.hpp"
#include "text/fonts.hpp"

namespace ri3 {

namespace {

// Runs one scene between its "begin" and "end" trace lines, and lets the host take its picture.
template <typename Scene>
void RunScene(Game& game, std::string_view name, Scene&& scene) {
  game.host->Trace("begin", name);
  scene(game);
  game.host->Trace("end", name);
  game.host->SceneEnded(name);
}

}  // namespace

void BlankColourRegisters(Game& game) {
  for (int index = 0; index < 16; ++index) WriteColourRegister(game, index, 0, 0, 0);
}

void RunGame(Game& game) {
  RunScene(game, "StartupChecks", RunStartupChecks);
  RunScene(game, "Fonts", [](Game& g) { LoadFonts(g, kHangulFontFile, kLatinFontFile); });
  BlankColourRegisters(game);
  RunScene(game, "Logo", RunLogoScene);
  RunScene(game, "Intro", RunIntroScene);
  RunScene(game, "Backdrop", DrawBoardBackdrop);
  RunScene(game, "FaceShapeBoard", RunFirstSelectionBoard);
  for (const SelectionBoard& board : kSelectionBoards)
    RunScene(game, "SelectionBoard" + std::to_string(board.number),
             [&board](Game& g) { RunSelectionBoard(g, board); });
  RunScene(game, "ShadedFace", RunShadedFaceScene);
  RunScene(game, "Result", RunResultScene);
  RunScene(game, "Farewell", RunFarewellScene);
}

}  // namespace ri3
