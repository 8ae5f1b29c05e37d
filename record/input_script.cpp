#include "record/input_script.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace ri3 {

namespace {

static_assert(sizeof(ScriptLine) <= 20, "a script of 64 MiB is up to eleven million lines");

constexpr std::uint64_t kClickHoldMicros = 50'000;
// One day, 24 * 3600 * 1000; the recorder splits longer gaps into waits of this same length.
constexpr long long kMaxWaitMillis = 86'400'000;

// The words of a line, split at blanks; at most kMaxWords, and `count` tells whether there were more.
constexpr std::size_t kMaxWords = 6;
// The words are views into the script's text, so they are good only while that text lives.
struct Words {
  std::array<std::string_view, kMaxWords> word{};
  std::size_t count = 0;  // kMaxWords + 1: more than kMaxWords
  std::size_t size() const { return count; }
  std::string_view operator[](std::size_t i) const { return word[i]; }
};

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

Words Split(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i == line.size()) break;
    std::size_t j = i;
    while (j < line.size() && !Blank(line[j])) ++j;
    // A seventh word sets the count to 7 and ends the split. No command takes more than four
    // words, so the size checks refuse such a line without an exact count.
    if (words.count == kMaxWords) {
      words.count = kMaxWords + 1;
      break;
    }
    words.word[words.count++] = line.substr(i, j - i);
    i = j;
  }
  return words;
}

// The whole word must be the number: "12x" stops short of the end and a value too large sets ec,
// and both give false. A minus sign is accepted, so callers check the range.
bool ParseInt(std::string_view s, long long& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Looks at the first character only. "12x" is thus taken for a state line and refused there by
// ParseInt, while "-5" ends up as an unknown command.
bool IsNumber(std::string_view s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

std::uint8_t ButtonBit(std::string_view name, bool allowAll) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  if (name == "middle") return 4;
  if (allowAll && name == "all") return 7;
  return 0;
}

}  // namespace

MouseScript ParseScript(std::string_view text) {
  // A script saved by an editor that marks its text as UTF-8 plays as the same script without the mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  // Each line with its number, the comment cut off.
  auto forEachLine = [&text](auto&& take) {
    std::uint32_t number = 0;
    for (std::size_t start = 0; start <= text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view raw = text.substr(start, end - start);
      start = end + 1;
      if (const auto hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
      take(++number, raw);
    }
  };
  // Room for exactly the lines that are commands: a recording is millions of them, and blank and comment
  // lines cost nothing.
  std::size_t commands = 0;
  forEachLine([&](std::uint32_t, std::string_view raw) {
    commands += std::any_of(raw.begin(), raw.end(), [](char c) { return !Blank(c); }) ? 1 : 0;
  });
  MouseScript script;
  script.lines.reserve(commands);
  forEachLine([&](std::uint32_t number, std::string_view raw) {
    const Words words = Split(raw);
    if (words.size() == 0) return;
    ScriptLine line;
    line.lineNumber = number;
    const std::string cmd(words[0]);
    // What the line quotes is shown whole, a NUL or control byte in it included.
    auto bad = [&](const std::string& why) -> ScriptError {
      return ScriptError(static_cast<int>(number), Printable(why));
    };
    // `what`: the complaint, when not "'CMD' wants X Y".
    auto coordinates = [&](std::size_t at, const char* what = nullptr) {
      long long x = 0, y = 0;
      if (words.size() < at + 2 || !ParseInt(words[at], x) || !ParseInt(words[at + 1], y))
        throw bad(what ? std::string(what) : "'" + cmd + "' wants X Y");
      line.x = static_cast<std::int16_t>(std::clamp(x, 0LL, 639LL));
      line.y = static_cast<std::int16_t>(std::clamp(y, 0LL, 479LL));
    };
    if (IsNumber(cmd)) {
      // A recording's line: the milliseconds since the line before, then the mouse as the game read it.
      constexpr const char* kState = "a state line wants MILLISECONDS X Y [BUTTONS 0-7]";
      long long ms = 0, held = 0;
      if (words.size() < 3 || words.size() > 4 || !ParseInt(words[0], ms) || ms < 0 || ms > kMaxWaitMillis)
        throw bad(kState);
      coordinates(1, kState);
      if (words.size() == 4 && (!ParseInt(words[3], held) || held < 0 || held > 7)) throw bad(kState);
      line.kind = ScriptLine::Kind::State;
      line.milliseconds = static_cast<std::uint32_t>(ms);
      line.buttons = static_cast<std::uint8_t>(held);
    } else if (cmd == "move") {
      line.kind = ScriptLine::Kind::Move;
      coordinates(1);
      if (words.size() != 3) throw bad("'move' wants X Y");
    } else if (cmd == "press" || cmd == "release") {
      const bool press = cmd == "press";
      line.kind = press ? ScriptLine::Kind::Press : ScriptLine::Kind::Release;
      if (words.size() > 2) throw bad("'" + cmd + "' takes at most one button");
      line.buttons =
          words.size() == 2 ? ButtonBit(words[1], !press) : static_cast<std::uint8_t>(press ? 1 : 7);
      if (line.buttons == 0) throw bad("unknown button '" + std::string(words[1]) + "'");
    } else if (cmd == "click") {
      line.kind = ScriptLine::Kind::Click;
      coordinates(1);
      if (words.size() > 4) throw bad("'click' wants X Y [left|right|middle]");
      line.buttons = words.size() == 4 ? ButtonBit(words[3], false) : std::uint8_t{1};
      if (line.buttons == 0) throw bad("unknown button '" + std::string(words[3]) + "'");
    } else if (cmd == "wait") {
      long long ms = 0;
      if (words.size() != 2 || !ParseInt(words[1], ms) || ms < 0 || ms > kMaxWaitMillis)
        throw bad("'wait' wants a number of milliseconds");
      line.kind = ScriptLine::Kind::Wait;
      line.milliseconds = static_cast<std::uint32_t>(ms);
    } else if (cmd == "shot") {
      if (words.size() != 2) throw bad("'shot' wants one file name");
      const std::string name(words[1]);
      // A NUL would end the name the system is given: "notes.txt\0.png" would write notes.txt.
      if (std::any_of(name.begin(), name.end(), [](char c) { return IsControl(c); }))
        throw bad("'shot' wants a file name without control bytes, not '" + name + "'");
      if (name.size() < 5 || name.substr(name.size() - 4) != ".png" || name.find('/') != std::string::npos ||
          name[0] == '.')
        throw bad("'shot' wants a plain file name ending in .png");
      line.kind = ScriptLine::Kind::Shot;
      line.shot = static_cast<std::uint32_t>(script.shots.size());
      script.shots.push_back(name);
    } else {
      throw bad("unknown command '" + cmd + "'");
    }
    script.lines.push_back(line);
  });
  return script;
}

ScriptedMouse::ScriptedMouse(MouseScript script)
    : lines_(std::move(script.lines)), shots_(std::move(script.shots)) {}

MouseState ScriptedMouse::Read(std::uint64_t now, const std::function<void(const std::string&)>& shot) {
  if (releasePending_) {
    if (now >= releaseDue_) {
      state_.buttons = static_cast<std::int16_t>(state_.buttons & ~clickButton_);
      releasePending_ = false;
      due_ = lastEffect_ = now;
    }
    return state_;
  }
  while (next_ < lines_.size() && lines_[next_].kind == ScriptLine::Kind::Wait)
    due_ += lines_[next_++].microseconds();
  // A state line's own delay counts once, when it is the next line.
  if (next_ < lines_.size() && lines_[next_].kind == ScriptLine::Kind::State && delayed_ != next_) {
    due_ += lines_[next_].microseconds();
    delayed_ = next_;
  }
  if (next_ >= lines_.size() || now < due_) return state_;
  const ScriptLine& line = lines_[next_++];
  due_ = lastEffect_ = now;
  switch (line.kind) {
    case ScriptLine::Kind::Move:
      state_.x = static_cast<std::int16_t>(line.x);
      state_.y = static_cast<std::int16_t>(line.y);
      break;
    case ScriptLine::Kind::Press:
      state_.buttons = static_cast<std::int16_t>(state_.buttons | line.buttons);
      break;
    case ScriptLine::Kind::Release:
      state_.buttons = static_cast<std::int16_t>(state_.buttons & ~line.buttons);
      break;
    case ScriptLine::Kind::Click:
      state_.x = static_cast<std::int16_t>(line.x);
      state_.y = static_cast<std::int16_t>(line.y);
      state_.buttons = static_cast<std::int16_t>(state_.buttons | line.buttons);
      clickButton_ = line.buttons;
      releasePending_ = true;
      releaseDue_ = now + kClickHoldMicros;
      break;
    case ScriptLine::Kind::State:
      state_ = {line.buttons, line.x, line.y};
      break;
    case ScriptLine::Kind::Shot:
      shot(shots_[line.shot]);
      break;
    case ScriptLine::Kind::Wait:
      break;
  }
  return state_;
}

std::uint64_t ScriptedMouse::NextDue() const {
  if (releasePending_) return releaseDue_;
  std::uint64_t due = due_;
  for (std::size_t i = next_; i < lines_.size(); ++i) {
    if (lines_[i].kind == ScriptLine::Kind::State && delayed_ != i) return due + lines_[i].microseconds();
    if (lines_[i].kind != ScriptLine::Kind::Wait) return due;
    due += lines_[i].microseconds();
  }
  return std::numeric_limits<std::uint64_t>::max();
}

std::uint64_t ScriptedMouse::EndsAt() const {
  constexpr std::uint64_t kNotYet = std::numeric_limits<std::uint64_t>::max();
  if (releasePending_) return kNotYet;
  std::uint64_t end = due_;
  for (std::size_t i = next_; i < lines_.size(); ++i) {
    if (lines_[i].kind != ScriptLine::Kind::Wait) return kNotYet;
    end += lines_[i].microseconds();
  }
  return end;
}

std::vector<std::string> ScriptedMouse::PendingShots() const {
  std::vector<std::string> shots;
  for (std::size_t i = next_; i < lines_.size(); ++i)
    if (lines_[i].kind == ScriptLine::Kind::Shot) shots.push_back(shots_[lines_[i].shot]);
  return shots;
}

}  // namespace ri3
