#pragma once
// What both hosts share: the run's settings from the command line, tracing, shots and the mouse script.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/host.hpp"
#include "host/gif_animation.hpp"
#include "host/input_recorder.hpp"
#include "host/input_script.hpp"
#include "host/process_guard.hpp"

namespace ri3 {

struct HostConfig {
  std::filesystem::path shotsDir = ".";
  bool sceneShots = false;
  bool trace = false;
  std::string adapter = "VGA";
  bool mousePresent = true;
  std::optional<std::vector<ScriptLine>> script;               // --input
  int clockSeconds = 12 * 3600;                                // headless: time of day at the start
  std::uint32_t clockFractionMicros = 0;                       //   and the part of a second past it
  std::vector<std::pair<std::uint64_t, std::string>> shotsAt;  // headless: timed shots
  std::string version;                                         // named in recordings
  std::optional<std::filesystem::path> recordFile;             // --record
  std::optional<std::filesystem::path> gifFile;                // --gif
  int gifScale = 1;                                            // --gif-scale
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
  // The time of day the run started at, in microseconds since midnight.
  virtual std::uint64_t StartClockMicros() const = 0;
  // The run is over: pending shots, the recording of the input and the animation are written.
  virtual void Finish();
  // A start-up stop's message stands on the text screen: a host that would take it out of sight at once
  // keeps it shown until the player has had a chance to read it.
  virtual void HoldStopMessage() {}
  // Any thread: a signal asks the run to stop. The game's thread ends it at its next call to the host, with
  // StoppedBySignal, and the run's files are written as at any other end.
  virtual void RequestStop(int signal) { stopSignal_.store(signal); }

  // Writes a finished animation to `path` (the window's recorder writes its own through this too).
  static void WriteAnimation(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
  // Writes the screen as shown to shotsDir/name.
  void WriteShot(const std::string& name);

 protected:
  // Throws StoppedBySignal once a stop has been asked for.
  void CheckStop() const {
    if (const int signal = stopSignal_.load(std::memory_order_relaxed)) throw StoppedBySignal(signal);
  }
  // Writes the timed shots whose time has come.
  void TakeTimedShots();
  // The scripted mouse's state at this read (only with --input).
  MouseState ReadScript();
  // The mouse plays this script from the next read on, as with --input.
  void PlayScript(std::vector<ScriptLine> lines);
  bool scripted() const { return config_.script.has_value(); }
  // Every host tells of each mouse state it gives the game: the recording, and where the arrow is.
  void NoteMouseRead(MouseState state);
  // A host that shows the screen at its own calls (not on a thread of its own) tells what is shown from
  // program time `now` on, for the animation of --gif.
  void NoteShown(std::uint64_t now);
  HostConfig config_;
  ScriptedMouse script_;
  int sceneNumber_ = 0;
  MouseState mouse_{0, 320, 240};  // what the last read gave
  std::atomic<int> stopSignal_{0};

 private:
  std::unique_ptr<InputRecorder> recorder_;
  std::unique_ptr<GifAnimation> gif_;
  struct Shown {
    std::uint64_t generation = 0;
    bool arrow = false;
    std::int16_t x = -1, y = -1;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  Shown shown_;
  std::unique_ptr<ScreenPicture> picture_;
};

}  // namespace ri3
