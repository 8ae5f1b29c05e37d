#pragma once
// The name of the picture taken as a scene ends (--scene-shots): the scene's place in the run, then its name.
// The hosts write it, the golden pictures of the tests are named by it.

#include <cstdio>
#include <string>
#include <string_view>

namespace ri3 {

// "06-FaceShapeBoard.png" for the sixth scene of the run (number counts from 1).
inline std::string SceneShotName(int number, std::string_view scene) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d-", number);
  return prefix + std::string(scene) + ".png";
}

}  // namespace ri3
