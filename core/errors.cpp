#include "core/errors.hpp"

#include <cstdio>

namespace ri3 {

const char* ErrorName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::FileNotFound:
      return "File not found";
    case ErrorKind::InputPastEnd:
      return "Input past end of file";
    case ErrorKind::IllegalFunctionCall:
      return "Illegal function call";
    case ErrorKind::SubscriptOutOfRange:
      return "Subscript out of range";
    case ErrorKind::BadDataFile:
      return "Bad data file";
    case ErrorKind::WriteFailed:
      return "Cannot write file";
  }
  return "Error";
}

void ReportLine(std::string_view message) {
  std::fprintf(stderr, "ri3plus: %.*s\n", static_cast<int>(message.size()), message.data());
}

GameError::GameError(ErrorKind kind, std::string detail)
    : RunEnd(kExitError, std::string(ErrorName(kind)) + ": " + detail),
      kind_(kind),
      detail_(std::move(detail)) {}

}  // namespace ri3
