#pragma once
// What both hosts share: the run's settings from the command line, tracing, shots and the mouse script.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/host.hpp"
#include "host/input_script.hpp"

namespace ri3 {

struct HostConfig {
  std::filesystem::path shotsDir = ".";
  bool sceneShots = false;
  bool trace = false;
  std::string adapter = "VGA";
  bool mousePresent = true;
  std::optional<std::vector<ScriptLine>> script;               // --input
  int clockSeconds = 12 * 3600;                                // headless: time of day at the start
  std::vector<std::pair<std::uint64_t, std::string>> shotsAt;  // headless: timed shots
};

class HostBase : public Host {
 public:
  explicit HostBase(HostConfig config);

  std::int16_t MouseReset(std::int16_t& buttons) override;
  std::string DetectAdapter() override { return config_.adapter; }
  void Trace(std::string_view event, std::string_view detail) override;
  void SceneEnded(std::string_view scene) override;

  // Program time in microseconds since the run began; reading it costs nothing.
  virtual std::uint64_t Now() const = 0;
  // The run is over: pending shots are written.
  virtual void Finish();

  // Writes the screen as shown to shotsDir/name.
  void WriteShot(const std::string& name);

 protected:
  // Writes the timed shots whose time has come.
  void TakeTimedShots();
  // The scripted mouse's state at this read (only with --input).
  MouseState ReadScript();
  bool scripted() const { return config_.script.has_value(); }

  HostConfig config_;
  ScriptedMouse script_;
  int sceneNumber_ = 0;
};

}  // namespace ri3
