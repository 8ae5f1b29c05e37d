#pragma once
// The program's one pass from the start-up screen to the farewell.

#include <string_view>

namespace ri3 {

struct Game;

// Every colour register to black; the palette records are left alone.
void BlankColourRegisters(Game& game);

// Runs the whole sequence of steps on a zero-filled Game whose host is set.
void RunGame(Game& game);

// Runs one scene between its "begin" and "end" trace lines, and lets the host take its picture.
template <typename Scene>
void RunScene(Game& game, std::string_view name, Scene&& scene);

}  // namespace ri3

#include "core/game.hpp"

namespace ri3 {

template <typename Scene>
void RunScene(Game& game, std::string_view name, Scene&& scene) {
  game.host->Trace("begin", name);
  scene(game);
  game.host->Trace("end", name);
  game.host->SceneEnded(name);
}

}  // namespace ri3
