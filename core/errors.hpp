#pragma once
// The ways a run can end early. Each is an exception that the entry point turns into a message and an exit
// code.

#include <stdexcept>
#include <string>

namespace ri3 {

// The error reports a data or file problem ends the run with (exit status 2).
enum class ErrorKind {
  FileNotFound,
  InputPastEnd,
  IllegalFunctionCall,
  SubscriptOutOfRange,
  BadDataFile,  // a data file whose contents cannot be used (bad length field, block larger than its buffer,
                // ...)
  WriteFailed,  // a file could not be created, written or closed
};

const char* ErrorName(ErrorKind kind);

class GameError : public std::runtime_error {
 public:
  GameError(ErrorKind kind, std::string detail);
  ErrorKind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }

 private:
  ErrorKind kind_;
  std::string detail_;
};

// The start-up or font checks stopped the run; their message stands on the text screen (exit status 1).
struct StartupStop {};

// The player closed the window (exit status 0).
struct QuitRequested {};

// Headless: the input script has run out and the program keeps waiting for the mouse (exit status 3).
struct InputStarved {};

}  // namespace ri3
