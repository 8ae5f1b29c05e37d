#include "record/shot_recorder.hpp"

#include <algorithm>

#include "core/scene_shot_name.hpp"
#include "record/png_writer.hpp"
#include "record/screen_render.hpp"

namespace ri3 {

ShotRecorder::ShotRecorder(ShotSettings settings) : settings_(std::move(settings)) {
  // Timed shots of the same moment keep their order on the command line.
  std::stable_sort(settings_.timed.begin(), settings_.timed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

void ShotRecorder::SceneEnded(const Display& display, int number, std::string_view scene) {
  if (!settings_.sceneShots) return;
  Write(display, SceneShotName(number, scene));
}

void ShotRecorder::ShotAsked(const Display& display, const std::string& name) {
  Write(display, name);
}

void ShotRecorder::TimePassed(const Display& display, std::uint64_t micros) {
  while (!settings_.timed.empty() && settings_.timed.front().first <= micros) {
    Write(display, settings_.timed.front().second);
    settings_.timed.erase(settings_.timed.begin());
  }
}

std::uint64_t ShotRecorder::NextTimeWanted() const {
  return settings_.timed.empty() ? Recorder::NextTimeWanted() : settings_.timed.front().first;
}

void ShotRecorder::Write(const Display& display, const std::string& name) const {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(display, rgb);
  WritePng(settings_.folder / name, kScreenWidth, kScreenHeight, rgb);
}

}  // namespace ri3
