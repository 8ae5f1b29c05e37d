#include "record/shot_recorder.hpp"

#include <algorithm>

#include "core/scene_shot_name.hpp"
#include "record/png_writer.hpp"
#include "screen/screen_render.hpp"

namespace ri3 {

// timed_ copies from settings_, not from the moved-from parameter, which relies on settings_ being
// declared first.
ShotRecorder::ShotRecorder(ShotSettings settings) : settings_(std::move(settings)), timed_(settings_.timed) {}

void ShotRecorder::SceneBegan(std::string_view scene, std::uint64_t micros) {
  timed_.SceneBegan(scene, micros);
}

void ShotRecorder::SceneEnded(const Display& display, int number, std::string_view scene) {
  if (!settings_.sceneShots) return;
  Write(display, SceneShotName(number, scene));
}

void ShotRecorder::ShotAsked(const Display& display, const std::string& name) {
  Write(display, name);
}

void ShotRecorder::TimePassed(const Display& display, std::uint64_t micros) {
  for (const std::string& name : timed_.Due(micros)) Write(display, name);
}

std::uint64_t ShotRecorder::NextTimeWanted() const {
  return timed_.NextDue();
}

void ShotRecorder::Write(const Display& display, const std::string& name) const {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(display, rgb);
  WritePng(settings_.folder / name, kScreenWidth, kScreenHeight, rgb);
}

}  // namespace ri3
