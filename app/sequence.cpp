/*
 * Runs the game as a fixed list of scenes, each a plain function taking the one shared Game,
 * through which scenes pass on whatever they leave behind. RunGame walks the table from top to
 * bottom and hands each entry to RunScene, which brackets it with trace lines and host notices.
 * Order matters: the start-up checks switch the display to graphics mode and the fonts are loaded
 * before the logo. An exception from a scene ends the walk, so later scenes do not run.
 */
#include "app/sequence.hpp"

#include <array>
#include <cstddef>
#include <new>
#include <string>

#include "app/startup_checks.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "gfx/palette.hpp"
#include "scenes/board_backdrop.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/farewell.hpp"
#include "scenes/logo_intro.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/selection_board.hpp"
#include "scenes/shaded_face.hpp"
#include "text/fonts.hpp"

namespace ri3 {

namespace {

void LoadGameFonts(Game& game) {
  LoadFonts(game, kHangulFontFile, kLatinFontFile);
}

// Selection board `number` (2..6) of kSelectionBoards.
template <int number>
void RunBoard(Game& game) {
  // A table entry holds a bare function pointer, so the board number has to be a template
  // argument. Board 2 sits at index 0 and board 6 at index 4; the assertion below stops the build
  // if the table is reordered.
  constexpr auto& board = kSelectionBoards[static_cast<std::size_t>(number - 2)];
  static_assert(board.number == number);
  RunSelectionBoard(game, board);
}

constexpr std::array kScenes = {
    SceneStep{"StartupChecks", RunStartupChecks},
    SceneStep{"Fonts", LoadGameFonts},
    // Graphics mode came with its default colours: from here on nothing drawn shows until a scene sets them.
    SceneStep{"Logo", RunLogoScene, BlankColourRegisters},
    SceneStep{"Intro", RunIntroScene},
    SceneStep{"Backdrop", DrawBoardBackdrop},
    SceneStep{"FaceShapeBoard", RunFirstSelectionBoard},
    SceneStep{"SelectionBoard2", RunBoard<2>},
    SceneStep{"SelectionBoard3", RunBoard<3>},
    SceneStep{"SelectionBoard4", RunBoard<4>},
    SceneStep{"SelectionBoard5", RunBoard<5>},
    SceneStep{"SelectionBoard6", RunBoard<6>},
    SceneStep{"ShadedFace", RunShadedFaceScene},
    SceneStep{"Result", RunResultScene},
    SceneStep{"Farewell", RunFarewellScene},
};
static_assert(kSelectionBoards.size() == 5, "one SelectionBoardN scene for each board");

}  // namespace

std::span<const SceneStep> SceneSequence() {
  return kScenes;
}

void BlankColourRegisters(Game& game) {
  for (int index = 0; index < 16; ++index) WriteColourRegister(game, index, 0, 0, 0);
}

void RunScene(Game& game, const SceneStep& scene) {
  try {
    // Inside the try block, so memory running out here is also reported under this scene's name.
    if (scene.before) scene.before(game);
    game.host->Trace("begin", scene.name);
    game.host->SceneBegan(scene.name);
    scene.run(game);
    // Reached only when the scene returns normally; one that throws leaves a "begin" without its
    // "end".
    game.host->Trace("end", scene.name);
    game.host->SceneEnded(scene.name);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory("in the scene " + std::string(scene.name));
  }
}

void RunGame(Game& game) {
  for (const SceneStep& scene : kScenes) RunScene(game, scene);
}

}  // namespace ri3
