#pragma once
// --record: the mouse states the game read, written as an input script (move, press, release and the waits
// between them in program time) that --input plays back to the same run. No platform code.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/host.hpp"
#include "record/recorder.hpp"

namespace ri3 {

class InputRecorder {
 public:
  // The shortest time between two lines for moves while no button is down.
  static constexpr std::uint64_t kIdleMoveMillis = 50;

  // A mouse read at program time `micros` that gave `state`. Only changes make lines; moves with no button
  // down at most one every kIdleMoveMillis.
  void Read(std::uint64_t micros, MouseState state);
  // The whole script: a first comment naming the version and the time of day the run started at (which a
  // replay takes as its clock), the lines, and a last comment telling when the run ended.
  std::string Script(std::string_view version, std::uint64_t startClockMicros, std::uint64_t endMicros) const;

 private:
  std::string lines_;
  MouseState state_{0, 320, 240};  // where a script's mouse starts
  std::uint64_t writtenMillis_ = 0;
};

// --record as one of the run's recorders: every mouse read, written as the script `path` when the run ends.
class InputRecording final : public Recorder {
 public:
  // `version`: the program's, named in the script's first line.
  InputRecording(std::filesystem::path path, std::string version)
      : path_(std::move(path)), version_(std::move(version)) {}
  void MouseRead(std::uint64_t micros, MouseState state) override { recorder_.Read(micros, state); }
  void Finish(std::uint64_t micros, std::uint64_t startClockMicros) override;

 private:
  std::filesystem::path path_;
  std::string version_;
  InputRecorder recorder_;
};

// The comment line a recording starts with.
std::string RecordingHeader(std::string_view version, std::uint64_t startClockMicros);
// The time of day (microseconds since midnight) a recording's first line names, if it is one.
std::optional<std::uint64_t> RecordedStartClock(std::string_view script);

}  // namespace ri3
