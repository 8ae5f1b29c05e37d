#pragma once
// --record: the mouse states the game read, written as an input script (move, press, release and the waits
// between them in program time) that --input plays back to the same run. No platform code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/host.hpp"

namespace ri3 {

class InputRecorder {
 public:
  // A mouse read at program time `micros` that gave `state`. Only changes make lines.
  void Read(std::uint64_t micros, MouseState state);
  // The whole script: a first comment naming the version and the time of day the run started at (which a
  // replay takes as its clock), the lines, and a last comment telling when the run ended.
  std::string Script(std::string_view version, std::uint64_t startClockMicros, std::uint64_t endMicros) const;

 private:
  std::string lines_;
  MouseState state_{0, 320, 240};  // where a script's mouse starts
  std::uint64_t writtenMillis_ = 0;
};

// The comment line a recording starts with.
std::string RecordingHeader(std::string_view version, std::uint64_t startClockMicros);
// The time of day (microseconds since midnight) a recording's first line names, if it is one.
std::optional<std::uint64_t> RecordedStartClock(std::string_view script);

}  // namespace ri3
