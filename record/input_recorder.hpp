#pragma once
// --record: the mouse states the game read, written as an input script (one line a state, with the
// milliseconds of program time since the line before) that --input plays back to the same run. No platform
// code.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/careful_write.hpp"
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
  // The lines made since the last call, for a recording written as it goes.
  std::string TakeLines() { return std::exchange(lines_, {}); }
  std::size_t pendingBytes() const { return lines_.size(); }

 private:
  std::string lines_;
  MouseState state_{0, 320, 240};  // where a script's mouse starts
  std::uint64_t writtenMillis_ = 0;
};

// --record as one of the run's recorders: every mouse read, streamed into `path` as the run goes (through the
// careful writer, so a file of that name is replaced only by the whole recording, once the run ends; a stream
// is given each line as it is made).
class InputRecording final : public Recorder {
 public:
  // `version`: the program's, named in the script's first line.
  InputRecording(std::filesystem::path path, std::string version)
      : path_(std::move(path)), version_(std::move(version)) {}
  void RunStarts(std::uint64_t startClockMicros) override;
  void MouseRead(std::uint64_t micros, MouseState state) override;
  void Finish(std::uint64_t micros, std::uint64_t startClockMicros) override;

 private:
  // Writes what the recorder holds; a failure is kept for Finish, and the recording stops.
  void Flush();
  std::filesystem::path path_;
  std::string version_;
  InputRecorder recorder_;
  std::optional<OutputFile> file_;
  std::exception_ptr failure_;
};

// The comment lines a recording starts with, and the one it ends with.
std::string RecordingHeader(std::string_view version, std::uint64_t startClockMicros);
std::string RecordingEnd(std::uint64_t endMicros);
// The time of day (microseconds since midnight) a recording's first line names, if it is one.
std::optional<std::uint64_t> RecordedStartClock(std::string_view script);

}  // namespace ri3
