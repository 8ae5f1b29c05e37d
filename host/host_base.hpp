#pragma once
// The hosts' base: what every host shares (the run's settings from the command line, tracing, shots and the
// mouse script).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/host.hpp"
#include "host/process_guard.hpp"
#include "host/shown.hpp"
#include "record/input_script.hpp"
#include "record/recorder.hpp"

namespace ri3 {

struct HostConfig {
  bool trace = false;
  std::string adapter = "VGA";
  bool mousePresent = true;
  std::optional<MouseScript> script;      // --input (its lines move to the host's scripted mouse)
  int clockSeconds = 12 * 3600;           // headless: time of day at the start
  std::uint32_t clockFractionMicros = 0;  //   and the part of a second past it
};

class HostBase : public Host {
 public:
  // What a mouse or clock read takes of program time on the headless host's virtual clock; a host on a real
  // clock lets a script's time move on no more than this from one read to the next without a rest between.
  static constexpr std::uint64_t kReadCostMicros = 100;

  explicit HostBase(HostConfig config);

  std::int16_t MouseReset(std::int16_t& buttons) override;
  std::string DetectAdapter() override { return config_.adapter; }
  void Trace(std::string_view event, std::string_view detail) override;
  void SceneBegan(std::string_view scene) override;
  void SceneEnded(std::string_view scene) override;

  // Tells `recorder` what this host reads and shows from now on, until the host is gone (the recorder must
  // outlive it). Only before the run starts: a host that shows pictures on a thread of its own reads the
  // list from there.
  void Observe(Recorder& recorder) {
    recorders_.push_back(&recorder);
    recorder.RunStarts(StartClockMicros());
  }

  // Program time in microseconds since the run began; reading it costs nothing.
  virtual std::uint64_t Now() const = 0;
  // The time of day the run started at, in microseconds since midnight.
  virtual std::uint64_t StartClockMicros() const = 0;
  // The run is over: the shot lines the script did not reach are taken, and every recorder writes what it
  // recorded.
  virtual void Finish();
  // What the run ends on stands on the text screen: a host that would take it out of sight at once keeps it
  // shown until the player has had a chance to read it; a message that tells what went wrong (a start-up
  // stop, an error report) until the player closes it.
  enum class Held { kAWhile, kUntilClosed };
  virtual void HoldStopMessage(Held) {}
  // Any thread: a signal asks the run to stop. The game's thread ends it at its next call to the host, with
  // StoppedBySignal, and the run's files are written as at any other end.
  virtual void RequestStop(int signal) { stopSignal_.store(signal); }

 protected:
  // Throws StoppedBySignal once a stop has been asked for.
  void CheckStop() const {
    if (const int signal = stopSignal_.load(std::memory_order_relaxed)) throw StoppedBySignal(signal);
  }
  // The scripted mouse's state at a read at program time `now` (only with --input).
  MouseState ReadScript(std::uint64_t now);
  // When the script's next line (or its end) comes within a second of `now`, its program time in
  // microseconds: a poll of the scripted mouse may rest until then, and no longer.
  std::optional<std::uint64_t> ScriptDueSoon(std::uint64_t now) const;
  // The mouse plays this script from the next read on, as with --input.
  void PlayScript(MouseScript script);
  bool scripted() const { return config_.script.has_value(); }
  // The script is no longer played: the mouse is the player's from the next read on.
  void StopScript() { config_.script.reset(); }
  // Every host tells of each mouse state it gives the game: the recording, and where the arrow is.
  void NoteMouseRead(MouseState state);
  // A host on a virtual clock tells each time its program time moves on (the timed shots).
  void NoteTime();
  // The earliest program time a recorder wants to be told of (a timed shot's), or the largest value.
  std::uint64_t NextTimeWanted() const;
  // A host that shows the screen at its own calls (not on a thread of its own) tells what is shown from
  // program time `now` on: the display, with the arrow where the last read put it.
  void NoteShown(std::uint64_t now);
  // A host that shows pictures on a thread of its own tells of each from that thread.
  void TellShown(const Display& display, bool arrow, int x, int y, std::uint64_t now) const;
  HostConfig config_;
  ScriptedMouse script_;
  int sceneNumber_ = 0;
  MouseState mouse_{0, 320, 240};  // what the last read gave
  std::atomic<int> stopSignal_{0};

 private:
  bool PicturesWanted() const;
  std::vector<Recorder*> recorders_;
  std::optional<Shown> shown_;  // what NoteShown last told of
};

}  // namespace ri3
