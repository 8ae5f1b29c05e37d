/*
 * Answers questions about the run's scenes from the declared sequence, so tests need no scene list
 * of their own. The lookups by name search that list and throw on an unknown name.
 */
#include "tests/support/scenes.hpp"

#include <algorithm>
#include <stdexcept>

#include "app/sequence.hpp"
#include "core/scene_shot_name.hpp"

namespace ri3::test {

std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (const SceneStep& scene : SceneSequence()) names.emplace_back(scene.name);
  return names;
}

std::vector<std::string> SceneNames(std::string_view first, std::string_view last) {
  const std::vector<std::string> all = SceneNames();
  const auto from = std::find(all.begin(), all.end(), first), to = std::find(all.begin(), all.end(), last);
  // The order is checked too, since a reversed pair would make an invalid iterator range.
  if (from == all.end() || to == all.end() || to < from)
    throw std::logic_error("no scenes from " + std::string(first) + " to " + std::string(last));
  return {from, to + 1};
}

std::string SceneShot(std::string_view scene) {
  const std::vector<std::string> all = SceneNames();
  const auto at = std::find(all.begin(), all.end(), scene);
  if (at == all.end()) throw std::logic_error("no scene " + std::string(scene) + " in the sequence");
  // Shots are numbered from 1, so the scene at index 11 gets number 12.
  return SceneShotName(static_cast<int>(at - all.begin()) + 1, scene);
}

}  // namespace ri3::test
