#include "host/host_common.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "host/png_writer.hpp"
#include "host/screen_render.hpp"

namespace ri3 {

HostBase::HostBase(HostConfig config) : config_(std::move(config)) {
  std::stable_sort(config_.shotsAt.begin(), config_.shotsAt.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (config_.script) script_ = ScriptedMouse(*config_.script);
}

std::int16_t HostBase::MouseReset(std::int16_t& buttons) {
  cursorCount_ = -1;
  buttons = config_.mousePresent ? 3 : 0;
  return config_.mousePresent ? -1 : 0;
}

void HostBase::Trace(std::string_view event, std::string_view detail) {
  if (!config_.trace) return;
  const std::uint64_t t = Now();
  std::fprintf(stderr, "t=%llu.%03llu %.*s %.*s\n", static_cast<unsigned long long>(t / 1'000'000),
               static_cast<unsigned long long>(t / 1000 % 1000), static_cast<int>(event.size()), event.data(),
               static_cast<int>(detail.size()), detail.data());
}

void HostBase::SceneEnded(std::string_view scene) {
  ++sceneNumber_;
  if (!config_.sceneShots) return;
  char number[16];
  std::snprintf(number, sizeof number, "%02d-", sceneNumber_);
  WriteShot(number + std::string(scene) + ".png");
}

void HostBase::WriteShot(const std::string& name) {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(*display_, rgb);
  WritePng(config_.shotsDir / name, kScreenWidth, kScreenHeight, rgb);
}

void HostBase::TakeTimedShots() {
  while (!config_.shotsAt.empty() && config_.shotsAt.front().first <= Now()) {
    WriteShot(config_.shotsAt.front().second);
    config_.shotsAt.erase(config_.shotsAt.begin());
  }
}

MouseState HostBase::ReadScript() {
  return script_.Read(Now(), [this](const std::string& name) { WriteShot(name); });
}

void HostBase::Finish() {
  for (const auto& name : script_.PendingShots()) WriteShot(name);
}

}  // namespace ri3
