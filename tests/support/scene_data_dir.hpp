#pragma once
// A fresh minimal data set in a temporary folder for the scene tests.

#include <filesystem>

#include "tests/shared/fixture_data.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {

class SceneDataDir {
 public:
  SceneDataDir() { MakeFixtureDataSet(dir_.path()); }
  SceneDataDir(const SceneDataDir&) = delete;
  SceneDataDir& operator=(const SceneDataDir&) = delete;

  const std::filesystem::path& path() const { return dir_.path(); }
  void Put(const std::string& name, const std::string& bytes) const { WriteFile(dir_.path() / name, bytes); }

 private:
  TempDir dir_;
};

// The trace's "open" lines, names only.
inline std::vector<std::string> OpenedFiles(const std::vector<std::string>& trace) {
  std::vector<std::string> names;
  for (const std::string& line : trace)
    if (line.rfind("open ", 0) == 0) names.push_back(line.substr(5));
  return names;
}

}  // namespace ri3::test
