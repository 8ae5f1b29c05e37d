#pragma once
// What a host tells the run's recorders (the shots, --record, --gif). The entry makes the recorders a run
// asks for and hands them to the host before the display is attached; the host tells each of them what the
// game read and what was shown, and never learns which recorders there are. No platform code.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/display.hpp"
#include "core/host.hpp"

namespace ri3 {

class Recorder {
 public:
  virtual ~Recorder() = default;

  // The run starts at the time of day `startClockMicros` (microseconds since midnight): told once, when the
  // host is given the recorder.
  virtual void RunStarts(std::uint64_t /*startClockMicros*/) {}
  // The game read the mouse at program time `micros` and was given `state`.
  virtual void MouseRead(std::uint64_t /*micros*/, MouseState /*state*/) {}
  // The scene named `scene` begins at program time `micros`.
  virtual void SceneBegan(std::string_view /*scene*/, std::uint64_t /*micros*/) {}
  // The `number`th scene (from 1), named `scene`, has just ended with `display` on the screen.
  virtual void SceneEnded(const Display& /*display*/, int /*number*/, std::string_view /*scene*/) {}
  // A shot line of the input script asks for a picture of the screen named `name`.
  virtual void ShotAsked(const Display& /*display*/, const std::string& /*name*/) {}
  // A host on a virtual clock tells each time its program time has moved on to `micros`.
  virtual void TimePassed(const Display& /*display*/, std::uint64_t /*micros*/) {}
  // The earliest program time TimePassed has something to do at (a timed shot's), or the largest value: a
  // host on a virtual clock may move its clock straight on to there while nothing else happens.
  virtual std::uint64_t NextTimeWanted() const { return std::numeric_limits<std::uint64_t>::max(); }

  // Whether Shown is wanted now: making the picture is left out when no recorder wants it.
  virtual bool WantsPictures() const { return false; }
  // `display` is shown from program time `micros` on, with the arrow's tip at (x, y) when `arrow`. It comes
  // from the thread that shows the pictures (the window's own, in the window); `display` is only valid
  // during the call.
  virtual void Shown(const Display& /*display*/, bool /*arrow*/, int /*x*/, int /*y*/,
                     std::uint64_t /*micros*/) {}

  // The run is over at program time `micros`; it began at the time of day `startClockMicros` (microseconds
  // since midnight). Writes what was recorded; throws what writing failed with.
  virtual void Finish(std::uint64_t /*micros*/, std::uint64_t /*startClockMicros*/) {}
};

}  // namespace ri3
