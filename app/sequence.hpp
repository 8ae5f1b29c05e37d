#pragma once
// The program's one pass from the start-up screen to the farewell, declared once as a table of scenes: the
// sequence runs it, and the tests, the golden pictures' names and the README's pictures read it.

#include <span>
#include <string_view>

namespace ri3 {

struct Game;

// One scene of the run.
struct SceneStep {
  // The scene's name in the trace ("begin NAME", "end NAME"), in its picture (--scene-shots) and in
  // --shot-at NAME+SECONDS.
  std::string_view name;
  void (*run)(Game&);
  // Done after the scene before has ended and before this one begins, outside both (and not traced).
  void (*before)(Game&) = nullptr;
};

// Every scene of a run, in the order they run.
std::span<const SceneStep> SceneSequence();

// Every colour register to black; the palette records are left alone.
void BlankColourRegisters(Game& game);

// Runs one scene of the sequence: its `before`, then the scene between its "begin" trace line and the host's
// SceneBegan, and its "end" line and the host's SceneEnded. Memory running out in it is an error report
// naming the scene.
void RunScene(Game& game, const SceneStep& scene);

// Runs the whole sequence on a zero-filled Game whose host is set, scene by scene.
void RunGame(Game& game);

}  // namespace ri3
