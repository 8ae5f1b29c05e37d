#pragma once
// The mouse script of --input: one command a line, played against the program's own mouse reads.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "core/host.hpp"

namespace ri3 {

// One line of a script. A recording's lines are states: "MILLISECONDS X Y [BUTTONS]", the time since the line
// before and the mouse as the game read it then (buttons as bits: 1 left, 2 right, 4 middle; none when
// left out), set at once. Kept small (20 bytes): a script of 64 MiB holds up to eleven million lines.
struct ScriptLine {
  enum class Kind : std::uint8_t { Move, Press, Release, Click, Wait, Shot, State };
  Kind kind = Kind::Wait;
  std::uint8_t buttons = 0;  // press/click: the button; release: the buttons let go; state: those held
  std::int16_t x = 0, y = 0;
  std::uint32_t milliseconds = 0;  // wait; state: its delay (at most a day)
  std::uint32_t shot = 0;          // shot: its name in MouseScript::shots
  std::uint32_t lineNumber = 0;
  std::uint64_t microseconds() const { return std::uint64_t{milliseconds} * 1000; }
};

// A script's lines, and the names its shot lines take. Blank and comment lines are not kept.
struct MouseScript {
  std::vector<ScriptLine> lines;
  std::vector<std::string> shots;
};

// A line of the script that cannot be played: what() says why, without the script's name.
struct ScriptError : RunEnd {
  ScriptError(int line, const std::string& message) : RunEnd(kExitUsage, message), lineNumber(line) {}
  int lineNumber;
};

// Throws ScriptError for the first bad line. A UTF-8 byte-order mark before the first line is passed over.
MouseScript ParseScript(std::string_view text);

// Plays a script. Each mouse read lets at most one due line take effect, so every press and release is seen.
class ScriptedMouse {
 public:
  ScriptedMouse() = default;
  explicit ScriptedMouse(MouseScript script);

  // A mouse read at program time `now`; `shot` is called for a shot line that takes effect.
  MouseState Read(std::uint64_t now, const std::function<void(const std::string&)>& shot);
  // True once every line has taken effect; finishedAt() tells when (0 for an empty script).
  bool Finished() const { return next_ >= lines_.size() && !releasePending_; }
  std::uint64_t finishedAt() const { return lastEffect_; }
  // The program time the next line is due at (the largest value when none is left), for a host that rests
  // between reads.
  std::uint64_t NextDue() const;
  // The program time the script is used up at: its last line has taken effect and the waits after it are
  // over (the largest value while a line is still to take effect). A host whose player can take the mouse
  // over hands it to them from then on.
  std::uint64_t EndsAt() const;
  // The shot lines that never took effect, for writing when the run ends.
  std::vector<std::string> PendingShots() const;

 private:
  std::vector<ScriptLine> lines_;
  std::vector<std::string> shots_;
  std::size_t next_ = 0;
  std::size_t delayed_ = static_cast<std::size_t>(-1);  // the state line whose delay due_ holds
  std::uint64_t due_ = 0;
  std::uint64_t lastEffect_ = 0;
  bool releasePending_ = false;
  std::uint64_t releaseDue_ = 0;
  std::int16_t clickButton_ = 0;
  MouseState state_{0, 320, 240};
};

}  // namespace ri3
