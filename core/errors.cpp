#include "core/errors.hpp"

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

GameError::GameError(ErrorKind kind, std::string detail)
    : std::runtime_error(std::string(ErrorName(kind)) + ": " + detail),
      kind_(kind),
      detail_(std::move(detail)) {}

}  // namespace ri3
