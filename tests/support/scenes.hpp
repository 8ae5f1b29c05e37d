#pragma once
// The run's scenes as the sequence declares them (app/sequence.hpp), for the tests that follow a whole run.

#include <string>
#include <string_view>
#include <vector>

namespace ri3::test {

// Every scene's name, in the order a run shows them.
std::vector<std::string> SceneNames();
// The names from `first` to `last`, both included.
std::vector<std::string> SceneNames(std::string_view first, std::string_view last);
// The picture --scene-shots writes at the end of this scene, "12-ShadedFace.png"; a name the sequence does
// not have is a fault of the test.
std::string SceneShot(std::string_view scene);

}  // namespace ri3::test
