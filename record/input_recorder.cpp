#include "record/input_recorder.hpp"

#include <cstdio>

#include "core/careful_write.hpp"

namespace ri3 {

namespace {

constexpr std::string_view kClockWords = "recording, started at ";
constexpr std::uint64_t kDayMicros = 86'400'000'000;

constexpr std::uint64_t kMaxLineMillis = 86'400'000;

}  // namespace

void InputRecorder::Read(std::uint64_t micros, MouseState state) {
  if (state.buttons == state_.buttons && state.x == state_.x && state.y == state_.y) return;
  // Whole milliseconds from the start, so rounding never adds up over a long run; a day's wait at most a
  // line, as a script's waits are.
  const std::uint64_t millis = micros / 1000;
  // With no button down before or now, where the mouse is only moves the arrow: such moves are written at
  // most every kIdleMoveMillis, which keeps a run's recording (and a link that holds it) small. Every button
  // change comes with the exact place it happened at, and every place while a button is held (a held button
  // repeats, at the pointer's height) is written as it was read.
  if (state.buttons == 0 && state_.buttons == 0 && millis < writtenMillis_ + kIdleMoveMillis) return;
  while (millis - writtenMillis_ > kMaxLineMillis) {
    lines_ += "wait " + std::to_string(kMaxLineMillis) + "\n";
    writtenMillis_ += kMaxLineMillis;
  }
  // One line a state the game read: the milliseconds since the line before, where, and the buttons held.
  lines_ +=
      std::to_string(millis - writtenMillis_) + " " + std::to_string(state.x) + " " + std::to_string(state.y);
  if (state.buttons != 0) lines_ += " " + std::to_string(state.buttons);
  lines_ += "\n";
  writtenMillis_ = millis;
  state_ = state;
}

std::string RecordingHeader(std::string_view version, std::uint64_t startClockMicros) {
  const std::uint64_t ms = startClockMicros % kDayMicros / 1000;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%03u", static_cast<unsigned>(ms / 3'600'000),
                static_cast<unsigned>(ms / 60'000 % 60), static_cast<unsigned>(ms / 1000 % 60),
                static_cast<unsigned>(ms % 1000));
  return "# ri3plus " + std::string(version) + " " + std::string(kClockWords) + clock + "\n" +
         "# each line: the milliseconds since the line before, X, Y and the buttons held (1 left, 2 right, 4 "
         "middle)\n";
}

std::string RecordingEnd(std::uint64_t endMicros) {
  char end[64];
  std::snprintf(end, sizeof end, "# the run ended %llu.%03llu s after its start\n",
                static_cast<unsigned long long>(endMicros / 1'000'000),
                static_cast<unsigned long long>(endMicros / 1000 % 1000));
  return end;
}

std::string InputRecorder::Script(std::string_view version, std::uint64_t startClockMicros,
                                  std::uint64_t endMicros) const {
  return RecordingHeader(version, startClockMicros) + lines_ + RecordingEnd(endMicros);
}

std::optional<std::uint64_t> RecordedStartClock(std::string_view script) {
  const std::string_view first = script.substr(0, script.find('\n'));
  if (first.rfind("# ri3plus ", 0) != 0) return std::nullopt;
  const auto at = first.find(kClockWords);
  if (at == std::string_view::npos) return std::nullopt;
  // HH:MM:SS.mmm and nothing after it but blanks.
  std::string_view clock = first.substr(at + kClockWords.size());
  while (!clock.empty() && (clock.back() == ' ' || clock.back() == '\r')) clock.remove_suffix(1);
  if (clock.size() != 12) return std::nullopt;
  std::uint64_t fields[4] = {};
  for (std::size_t i = 0, field = 0; i < clock.size(); ++i) {
    const char c = clock[i];
    if (i == 2 || i == 5 || i == 8) {
      if (c != (i == 8 ? '.' : ':')) return std::nullopt;
      ++field;
    } else if (c >= '0' && c <= '9') {
      fields[field] = fields[field] * 10 + static_cast<std::uint64_t>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return ((fields[0] * 3600 + fields[1] * 60 + fields[2]) * 1000 + fields[3]) * 1000;
}

namespace {

// What the recording holds before it goes to its file's copy, which nobody sees before the run ends. A stream
// (a pipe, a FIFO, a terminal) has its reader now: there each line goes as it is made.
constexpr std::size_t kFlushBytes = 64 << 10;

}  // namespace

void InputRecording::RunStarts(std::uint64_t startClockMicros) {
  if (file_ || failure_) return;
  try {
    file_.emplace(path_);
    file_->Write(RecordingHeader(version_, startClockMicros));
  } catch (...) {
    failure_ = std::current_exception();
    file_.reset();
  }
}

void InputRecording::MouseRead(std::uint64_t micros, MouseState state) {
  recorder_.Read(micros, state);
  const std::size_t pending = recorder_.pendingBytes();
  if (pending >= kFlushBytes || (pending > 0 && file_ && file_->isStream())) Flush();
}

void InputRecording::Flush() {
  const std::string lines = recorder_.TakeLines();
  if (!file_) return;
  try {
    file_->Write(lines);
  } catch (...) {
    failure_ = std::current_exception();
    file_.reset();  // the copy goes, the old file stays
  }
}

void InputRecording::Finish(std::uint64_t micros, std::uint64_t startClockMicros) {
  RunStarts(startClockMicros);  // a recorder no host was given
  Flush();
  if (failure_) std::rethrow_exception(failure_);
  file_->Write(RecordingEnd(micros));
  file_->Commit();
  file_.reset();
}

}  // namespace ri3
