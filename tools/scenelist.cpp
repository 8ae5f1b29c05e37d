// The run's scenes in order, one a line: the scene's name and the picture --scene-shots names after it
// ("12 ShadedFace 12-ShadedFace.png"). Scripts read the sequence here instead of keeping a copy of it.

#include <cstdio>

#include "app/sequence.hpp"
#include "core/scene_shot_name.hpp"

int main() {
  int number = 0;
  for (const ri3::SceneStep& scene : ri3::SceneSequence()) {
    ++number;
    std::printf("%02d %.*s %s\n", number, static_cast<int>(scene.name.size()), scene.name.data(),
                ri3::SceneShotName(number, scene.name).c_str());
  }
  return 0;
}
