#pragma once
// Pictures of the screen as PNG files in one folder: the input script's shot lines, the scene shots
// (NN-<Scene>.png at the end of every scene, with --scene-shots) and the timed shots of --shot-at.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "record/recorder.hpp"
#include "record/timed_shots.hpp"

namespace ri3 {

struct ShotSettings {
  std::filesystem::path folder = ".";
  bool sceneShots = false;
  std::vector<TimedShot> timed;  // --shot-at
};

class ShotRecorder final : public Recorder {
 public:
  explicit ShotRecorder(ShotSettings settings);

  void SceneBegan(std::string_view scene, std::uint64_t micros) override;
  void SceneEnded(const Display& display, int number, std::string_view scene) override;
  void ShotAsked(const Display& display, const std::string& name) override;
  void TimePassed(const Display& display, std::uint64_t micros) override;
  std::uint64_t NextTimeWanted() const override;

 private:
  void Write(const Display& display, const std::string& name) const;
  ShotSettings settings_;
  TimedShots timed_;
};

}  // namespace ri3
