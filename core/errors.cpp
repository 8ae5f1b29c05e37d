/*
 * Turns failures into one line on stderr and an exit status. Code that fails throws, with
 * GameError joining the kind's name to a detail; a catch block then calls ReportRunEnding, which
 * sorts the exception by type and sends its message through ReportText, where Printable escapes
 * control characters.
 */
#include "core/errors.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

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
    case ErrorKind::ReadFailed:
      return "Cannot read file";
  }
  return "Error";
}

std::string SystemReason(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case EIO:
      return "I/O error";
    case EROFS:
      return "read-only file system";
    case ENOSPC:
      return "no space left";
    case EDQUOT:
      return "disk quota exceeded";
    case ENOENT:
      return "no such file or folder";
    case ENOTDIR:
      return "not a folder";
    case EISDIR:
      return "a folder";
    case ELOOP:
      return "too many symbolic links";
    case ENAMETOOLONG:
      return "name too long";
    case EFBIG:
      return "file too large";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case ENOMEM:
      return "out of memory";
    case EBUSY:
      return "busy";
    case ETXTBSY:
      return "in use";
    default:
      break;
  }
  // Anything rarer in the system's own words, begun in lower case like the rest.
  std::string text = std::strerror(errorNumber);
  // A capital in second place marks an abbreviation, which keeps its case: "Invalid argument"
  // becomes "invalid argument", but a text starting with "RPC" stays as it is.
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
    // unsigned they pass unchanged, so UTF-8 text stays readable.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

std::string ReportText(std::string_view message) {
  return "ri3plus: " + Printable(message);
}

void ReportLine(std::string_view message) {
  const std::string line = ReportText(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// The base class is initialised before the members, so the message is built from detail before
// detail is moved into detail_.
GameError::GameError(ErrorKind kind, std::string detail)
    : RunEnd(kExitError, std::string(ErrorName(kind)) + ": " + detail),
      kind_(kind),
      detail_(std::move(detail)) {}

RunEnding ReportRunEnding() {
  const auto report = [](int code, std::string_view message) {
    if (message.empty()) return RunEnding{code, {}};
    ReportLine(message);
    return RunEnding{code, ReportText(message)};
  };
  try {
    // Rethrows the exception being handled to find its type; with none in flight this ends in
    // std::terminate. The handlers below must run from derived to base, or std::exception would
    // take the RunEnd and bad_alloc cases.
    throw;
  } catch (const RunEnd& e) {
    return report(e.exitCode(), e.what());
  } catch (const std::bad_alloc&) {
    return report(kExitError, "out of memory");
  } catch (const std::exception& e) {
    // Bypasses the lambda, so an exception with an empty what() still gets a report line.
    ReportLine(e.what());
    return {kExitError, ReportText(e.what())};
  } catch (...) {
    return report(kExitError, "an unexpected error ended the run");
  }
}

int ReportRunEnd() {
  return ReportRunEnding().exitCode;
}

}  // namespace ri3
