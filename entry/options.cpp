#include "entry/options.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/sequence.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "record/animation.hpp"
#include "record/input_recorder.hpp"
#include "record/input_script.hpp"
#include "record/timed_shots.hpp"

namespace ri3 {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int ParseClock(const std::string& text) {
  // Two digits a field: no sign, no blank.
  const auto field = [&](std::size_t at) {
    return IsDigit(text[at]) && IsDigit(text[at + 1]) ? (text[at] - '0') * 10 + (text[at + 1] - '0') : -1;
  };
  const int h = text.size() == 8 ? field(0) : -1, m = text.size() == 8 ? field(3) : -1,
            s = text.size() == 8 ? field(6) : -1;
  if (text.size() != 8 || text[2] != ':' || text[5] != ':' || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
      s > 59)
    throw UsageError("--clock wants HH:MM:SS, not '" + text + "'");
  return h * 3600 + m * 60 + s;
}

// A file or folder named on the command line: never an empty name.
std::filesystem::path PathValue(std::string_view option, std::string_view kind, const std::string& v) {
  if (v.empty()) throw UsageError(std::string(option) + " wants " + std::string(kind) + ", not ''");
  return v;
}

// A whole number from `low` to `high`, else the option's complaint.
int ParseWhole(const std::string& option, const std::string& v, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high)
    throw UsageError(option + " wants a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + v + "'");
  return n;
}

// SECONDS=NAME.png or SCENE+SECONDS=NAME.png; the scene must be one of the run's.
TimedShot ParseShotAt(const std::string& text) {
  const std::optional<TimedShot> shot = ParseTimedShot(text);
  if (!shot)
    throw UsageError("--shot-at wants SECONDS=NAME.png or SCENE+SECONDS=NAME.png, not '" + text + "'");
  if (shot->scene.empty()) return *shot;
  std::string scenes;
  for (const SceneStep& scene : SceneSequence()) {
    if (scene.name == shot->scene) return *shot;
    scenes += (scenes.empty() ? "" : ", ") + std::string(scene.name);
  }
  throw UsageError("--shot-at: no scene '" + shot->scene + "' (the scenes are " + scenes + ")");
}

using V = const std::string&;

// The synopsis's order. A help text's '\n' starts a line of its own under the one before.
constexpr OptionRow kOptions[] = {
    {"--data", "DIR",
     "read the data files from DIR (default: the data installed with the game, then\n"
     "this folder); FACE.DAT goes there when it is your own writable folder, else to\n"
     "$XDG_DATA_HOME/ri3plus (~/.local/share/ri3plus)",
     [](Options& o, V v) { o.dataDir = PathValue("--data", "a folder", v); }},
    {"--headless", "", "run without a window, on a virtual clock", [](Options& o, V) { o.headless = true; }},
    {"--input", "FILE", "drive the mouse from a script (move/press/release/click/wait/shot lines)",
     [](Options& o, V v) { o.inputFile = PathValue("--input", "a file name", v); }},
    {"--clock", "HH:MM:SS",
     "headless: the time of day the run starts at (default 12:00:00, or the time a\n"
     "recording given to --input names)",
     [](Options& o, V v) {
       o.host.clockSeconds = ParseClock(v);
       o.clockGiven = true;
     }},
    {"--shots", "DIR", "where shot lines and scene shots are written (default: this folder)",
     [](Options& o, V v) { o.record.shotsDir = PathValue("--shots", "a folder", v); }},
    {"--scene-shots", "", "write NN-<Scene>.png at the end of every scene",
     [](Options& o, V) { o.record.sceneShots = true; }},
    {"--shot-at", "S=NAME.png",
     "headless: write NAME.png once S seconds of program time have passed; SCENE+S=NAME.png\n"
     "counts them from the start of that scene (as the trace names it)",
     [](Options& o, V v) { o.record.shotsAt.push_back(ParseShotAt(v)); }},
    {"--trace", "", "trace lines on stderr: t=<seconds> <event> <detail>",
     [](Options& o, V) { o.host.trace = true; }},
    {"--adapter", "CLASS", "the display adapter to report: VGA, CGA, EGA, MDA, PGA or \"\" (default VGA)",
     [](Options& o, V v) { o.host.adapter = v; }},
    {"--no-mouse", "", "report that no mouse driver is installed",
     [](Options& o, V) { o.host.mousePresent = false; }},
    {"--scale", "N", "window: N times 640x480 (default: the largest that fits the desktop)",
     [](Options& o, V v) { o.scale = ParseWhole("--scale", v, 1, 16); }},
    {"--fullscreen", "", "window: start in desktop fullscreen (Alt+Enter or F11 toggles)",
     [](Options& o, V) { o.fullscreen = true; }},
    {"--record", "FILE", "write the run's mouse input to FILE as a script that --input plays back",
     [](Options& o, V v) { o.record.recordFile = PathValue("--record", "a file name", v); }},
    {"--gif", "FILE", "write the run as an animated GIF to FILE (a lossless WebP if it ends in .webp)",
     [](Options& o, V v) { o.record.gifFile = PathValue("--gif", "a file name", v); }},
    {"--animation", "FILE", "write the run as an animation to FILE: a GIF (.gif) or a lossless WebP (.webp)",
     [](Options& o, V v) {
       PathValue("--animation", "a file name", v);
       if (!HasAnimationExtension(v))
         throw UsageError{"--animation wants a file name ending in .gif or .webp, not '" + v + "'"};
       o.record.animationFile = v;
     }},
    {"--gif-scale", "N", "the animations at N times 640x480 (1 to 8, default 1)",
     [](Options& o, V v) { o.record.gifScale = ParseWhole("--gif-scale", v, 1, 8); }},
    {"--help", "", "show this text", [](Options& o, V) { o.help = true; }, "-h", true},
    {"--version", "", "show the version", [](Options& o, V) { o.version = true; }, "", true},
};

// "--data DIR", "--headless": an option as the synopsis and the help name it.
std::string Named(const OptionRow& row) {
  return row.value.empty() ? std::string(row.name) : std::string(row.name) + " " + std::string(row.value);
}

}  // namespace

std::span<const OptionRow> OptionTable() {
  return kOptions;
}

std::string UsageText() {
  constexpr std::size_t kWidth = 100, kColumn = 20;
  const std::string lead = "usage: ri3plus ", indent(lead.size(), ' ');
  std::string text = lead, line = lead;
  for (const OptionRow& row : kOptions) {
    const std::string item = "[" + Named(row) + "]";
    if (line.size() > lead.size() && line.size() + 1 + item.size() > kWidth) {
      text += "\n" + indent;
      line = indent;
    } else if (line.size() > lead.size()) {
      text += ' ';
      line += ' ';
    }
    text += item;
    line += item;
  }
  text += "\n\n" + std::string(kGameTitle) + ", the face-building game, for today's desktops.\n\n";
  for (const OptionRow& row : kOptions) {
    std::string named = "  " + Named(row);
    if (named.size() + 2 > kColumn) {
      text += named + "\n" + std::string(kColumn, ' ');  // too long for the column: the words below it
    } else {
      named.resize(kColumn, ' ');
      text += named;
    }
    for (const char c : row.help) text += c == '\n' ? "\n" + std::string(kColumn, ' ') : std::string(1, c);
    text += '\n';
  }
  text +=
      "\n"
      "In the window: F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot, F9 starts and stops an\n"
      "animated GIF, P or Pause pauses the game and goes on, Ctrl+Q or closing the window ends the run.\n"
      "Pictures go to the RI3+ folder of your pictures folder (XDG_PICTURES_DIR, else ~/Pictures).\n";
  return text;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto row = std::find_if(std::begin(kOptions), std::end(kOptions), [&](const OptionRow& s) {
      return a == s.name || (!s.alias.empty() && a == s.alias);
    });
    if (row == std::end(kOptions)) throw UsageError("unknown option '" + a + "'");
    static const std::string kNone;
    if (row->value.empty()) {
      row->apply(o, kNone);
    } else {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      row->apply(o, args[++i]);
    }
  }
  return o;
}

void CheckOutputsApart(const RecordSettings& record) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, fs::path>> outputs;
  if (record.recordFile) outputs.push_back({"--record", *record.recordFile});
  if (record.gifFile) outputs.push_back({"--gif", *record.gifFile});
  if (record.animationFile) outputs.push_back({"--animation", *record.animationFile});
  if (record.shotsDir)
    for (const TimedShot& shot : record.shotsAt)
      outputs.push_back({"--shot-at", *record.shotsDir / shot.name});
  const auto same = [](const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return a.lexically_normal() == b.lexically_normal() || fs::equivalent(a, b, ec);
  };
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t j = i + 1; j < outputs.size(); ++j)
      if (outputs[j].first != outputs[i].first && same(outputs[i].second, outputs[j].second))
        throw UsageError(outputs[i].first + " and " + outputs[j].first + " name one file, " +
                         outputs[j].second.string() + ": one would replace the other");
}

void LoadInputScript(Options& options) {
  if (!options.inputFile) return;
  HostConfig& config = options.host;
  // What a recording of many hours holds (a state line is about a dozen bytes); a larger file (or /dev/zero,
  // or a FIFO) is refused without a wait.
  constexpr std::size_t kMaxScriptBytes = 64 << 20;
  const std::string shown = "the input script " + options.inputFile->string();
  FileData file;
  if (const auto failure =
          ReadOrdinaryFile(std::filesystem::absolute(*options.inputFile), kMaxScriptBytes, file))
    throw RunEnd(kExitUsage, "cannot read " + shown + ": " + failure->reason);
  if (!file.whole())
    throw RunEnd(kExitUsage, "cannot read " + shown + ": larger than 64 MiB, more than a script can be");
  const std::string_view text(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  // A recording replays at the time of day it was made, unless --clock says otherwise.
  if (const auto clock = RecordedStartClock(text); clock && !options.clockGiven) {
    config.clockSeconds = static_cast<int>(*clock / 1'000'000);
    config.clockFractionMicros = static_cast<std::uint32_t>(*clock % 1'000'000);
  }
  try {
    config.script = ParseScript(text);
  } catch (const ScriptError& e) {
    throw RunEnd(e.exitCode(),
                 options.inputFile->string() + ":" + std::to_string(e.lineNumber) + ": " + e.what());
  }
}

}  // namespace ri3
