#pragma once
// The current directory switched to a fresh minimal data set for the scene tests, and back afterwards.

#include <filesystem>

#include "tests/support/fixture_data.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {

class SceneDataDir {
 public:
  SceneDataDir() : previous_(std::filesystem::current_path()) {
    MakeFixtureDataSet(dir_.path());
    std::filesystem::current_path(dir_.path());
  }
  ~SceneDataDir() { std::filesystem::current_path(previous_); }
  SceneDataDir(const SceneDataDir&) = delete;
  SceneDataDir& operator=(const SceneDataDir&) = delete;

  void Put(const std::string& name, const std::string& bytes) const { WriteFile(dir_.path() / name, bytes); }

 private:
  TempDir dir_;
  std::filesystem::path previous_;
};

// The trace's "open" lines, names only.
inline std::vector<std::string> OpenedFiles(const std::vector<std::string>& trace) {
  std::vector<std::string> names;
  for (const std::string& line : trace)
    if (line.rfind("open ", 0) == 0) names.push_back(line.substr(5));
  return names;
}

}  // namespace ri3::test
