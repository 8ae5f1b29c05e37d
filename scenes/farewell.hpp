#pragma once
// The last scene: the picture fades out and the run ends on the text screen with a few farewell lines.

#include <string>
#include <string_view>

namespace ri3 {

struct Game;

void RunFarewellScene(Game& game);

}  // namespace ri3
