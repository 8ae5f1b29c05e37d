#pragma once
// The ways a run can end early. Each is an exception carrying the exit status and the one line the entry
// reports (none when the message is empty).

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/translations.hpp"

namespace ri3 {

// The exit statuses of ri3plus.
inline constexpr int kExitNormal = 0;       // the run ended, or the player closed the window
inline constexpr int kExitStartupStop = 1;  // a start-up check failed; its message is on the text screen
inline constexpr int kExitError = 2;        // an error report ended the run
inline constexpr int kExitStarved = 3;      // headless: the input script ran out
inline constexpr int kExitUsage = 64;       // the command line or the input script cannot be used

// Every exception that ends a run derives from this one: what() is the message the entry reports.
class RunEnd : public std::runtime_error {
 public:
  RunEnd(int exitCode, const std::string& message) : std::runtime_error(message), exitCode_(exitCode) {}
  int exitCode() const { return exitCode_; }

 private:
  int exitCode_;
};

// The report line of a message, "ri3plus: MESSAGE", its control characters shown as \xNN (a NUL or a line
// break in what a message quotes neither cuts it short nor breaks the line).
std::string ReportText(std::string_view message);
// One report line on stderr: ReportText(message).
void ReportLine(std::string_view message);

// The text with its control characters (NUL, line breaks, escapes, DEL) written as \xNN, for messages that
// quote what the user gave.
std::string Printable(std::string_view text);

// How a run ended: its exit status and the line reported (empty when there was none).
struct RunEnding {
  int exitCode;
  std::string line;
};

// Inside a catch block: reports the exception being handled (a RunEnd with its message, if any; anything else
// as an error report, never a crash) and gives the exit status it ends the run with, and the line.
RunEnding ReportRunEnding();
// The same, the exit status alone.
int ReportRunEnd();

// The error reports a data or file problem ends the run with (exit status 2).
enum class ErrorKind {
  FileNotFound,
  InputPastEnd,
  IllegalFunctionCall,
  SubscriptOutOfRange,
  BadDataFile,  // a data file whose contents cannot be used (bad length field, block larger than its buffer,
                // ...)
  WriteFailed,  // a file could not be created, written or closed
  ReadFailed,   // a file is there but cannot be read: not an ordinary file, no permission, an I/O error
};

const char* ErrorName(ErrorKind kind);

// The system's reason for a failed call, from its errno value, in a few lower-case words ("permission
// denied", "I/O error", "read-only file system", "no space left", ...).
std::string SystemReason(int errorNumber);

// "NAME: detail".
class GameError : public RunEnd {
 public:
  GameError(ErrorKind kind, std::string detail);
  ErrorKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

 private:
  ErrorKind kind_;
  std::string detail_;
};

// The start-up or font checks stopped the run; their message stands on the text screen and is reported.
struct StartupStop : RunEnd {
  // The message as one line, for stderr (a log or a launcher sees no text screen).
  explicit StartupStop(const std::string& message) : RunEnd(kExitStartupStop, message) {}
};

// The player closed the window.
struct QuitRequested : RunEnd {
  QuitRequested() : RunEnd(kExitNormal, "") {}
};

// Memory ran out; `where` says doing what ("in the scene ShadedFace", "while making the animation X").
struct OutOfMemory : RunEnd {
  explicit OutOfMemory(const std::string& where) : RunEnd(kExitError, "out of memory " + where) {}
};

// Headless: the input script has run out and the program keeps waiting for the mouse.
struct InputStarved : RunEnd {
  // scripted: whether there was a script at all; without one, the report says how to give one.
  explicit InputStarved(bool scripted = true)
      : RunEnd(kExitStarved,
               std::string(scripted
                               ? Tr("the input script has ended and the game is still waiting for the mouse")
                               : Tr("the game is waiting for the mouse, which --headless plays only from a "
                                    "script: give one with --input FILE"))) {}
};

}  // namespace ri3
