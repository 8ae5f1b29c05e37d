#include "entry/options.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/sequence.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "record/input_recorder.hpp"
#include "record/input_script.hpp"
#include "record/timed_shots.hpp"

namespace ri3 {

std::string UsageText() {
  return "usage: ri3plus [--data DIR] [--headless] [--input FILE] [--clock HH:MM:SS] [--shots DIR]\n"
         "               [--scene-shots] [--shot-at S=NAME] [--trace] [--adapter CLASS] [--no-mouse]\n"
         "               [--scale N] [--fullscreen] [--record FILE] [--gif FILE] [--gif-scale N]\n"
         "               [--help] [--version]\n"
         "\n" +
         std::string(kGameTitle) +
         ", the face-building game, for today's desktops.\n"
         "\n"
         "  --data DIR        read the data files from DIR (default: the data installed with the game, then\n"
         "                    this folder); FACE.DAT goes there when it is your own writable folder, else "
         "to\n"
         "                    $XDG_DATA_HOME/ri3plus (~/.local/share/ri3plus)\n"
         "  --headless        run without a window, on a virtual clock\n"
         "  --input FILE      drive the mouse from a script (move/press/release/click/wait/shot lines)\n"
         "  --clock HH:MM:SS  headless: the time of day the run starts at (default 12:00:00, or the time a\n"
         "                    recording given to --input names)\n"
         "  --shots DIR       where shot lines and scene shots are written (default: this folder)\n"
         "  --scene-shots     write NN-<Scene>.png at the end of every scene\n"
         "  --shot-at S=NAME  headless: write NAME (a .png) once S seconds of program time have passed;\n"
         "                    SCENE+S=NAME counts them from the start of that scene (as the trace names it)\n"
         "  --trace           trace lines on stderr: t=<seconds> <event> <detail>\n"
         "  --adapter CLASS   the display adapter to report: VGA, CGA, EGA, MDA, PGA or \"\" (default VGA)\n"
         "  --no-mouse        report that no mouse driver is installed\n"
         "  --scale N         window: N times 640x480 (default: the largest of 1, 2, 3 that fits)\n"
         "  --fullscreen      window: start in desktop fullscreen (Alt+Enter or F11 toggles)\n"
         "  --record FILE     write the run's mouse input to FILE as a script that --input plays back\n"
         "  --gif FILE        write the run as an animated GIF to FILE\n"
         "  --gif-scale N     the GIF at N times 640x480 (1 to 8, default 1)\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "In the window: F11 or Alt+Enter toggles fullscreen, F12 saves a screenshot, F9 starts and stops "
         "an\n"
         "animated GIF, Ctrl+Q or closing the window ends the run. Pictures go to the starting folder.\n";
}

namespace {

int ParseClock(const std::string& text) {
  int h = 0, m = 0, s = 0;
  char c1 = 0, c2 = 0;
  if (text.size() != 8 || std::sscanf(text.c_str(), "%2d%c%2d%c%2d", &h, &c1, &m, &c2, &s) != 5 ||
      c1 != ':' || c2 != ':' || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
    throw UsageError("--clock wants HH:MM:SS, not '" + text + "'");
  return h * 3600 + m * 60 + s;
}

// A --shot-at moment; a scene it counts from must be one of the run's.
TimedShot ShotAt(const std::string& text) {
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

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--data") {
      o.dataDir = value();
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--input") {
      o.inputFile = value();
    } else if (a == "--clock") {
      o.host.clockSeconds = ParseClock(value());
      o.clockGiven = true;
    } else if (a == "--record") {
      o.host.recordFile = value();
    } else if (a == "--gif") {
      o.host.gifFile = value();
    } else if (a == "--gif-scale") {
      const std::string& v = value();
      int n = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 8)
        throw UsageError{"--gif-scale wants a whole number from 1 to 8, not '" + v + "'"};
      o.host.gifScale = n;
    } else if (a == "--shots") {
      o.shotsDir = value();
    } else if (a == "--shot-at") {
      o.host.shotsAt.push_back(ShotAt(value()));
    } else if (a == "--scene-shots") {
      o.host.sceneShots = true;
    } else if (a == "--trace") {
      o.host.trace = true;
    } else if (a == "--adapter") {
      o.host.adapter = value();
    } else if (a == "--no-mouse") {
      o.host.mousePresent = false;
    } else if (a == "--scale") {
      const std::string& v = value();
      int n = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > 16)
        throw UsageError("--scale wants a whole number from 1 to 16, not '" + v + "'");
      o.scale = n;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      throw UsageError("unknown option '" + a + "'");
    }
  }
  return o;
}

void LoadInputScript(Options& options) {
  if (!options.inputFile) return;
  HostConfig& config = options.host;
  // Far more than any script needs; a larger file (or /dev/zero, or a FIFO) is refused without a wait.
  constexpr std::size_t kMaxScriptBytes = 1 << 20;
  const std::string shown = "the input script " + options.inputFile->string();
  FileData file;
  if (const auto failure =
          ReadOrdinaryFile(std::filesystem::absolute(*options.inputFile), kMaxScriptBytes, file))
    throw RunEnd(kExitUsage, "cannot read " + shown + ": " + failure->reason);
  if (!file.whole())
    throw RunEnd(kExitUsage, "cannot read " + shown + ": larger than 1 MiB, more than a script can be");
  const std::string text(file.bytes.begin(), file.bytes.end());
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
