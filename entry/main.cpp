// ri3plus: the command line, the host and the recorders it asks for, and one run of the game.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "core/translations.hpp"
#include "entry/data_location.hpp"
#include "entry/options.hpp"
#include "entry/run.hpp"
#include "host/headless_host.hpp"
#include "host/pictures_folder.hpp"
#include "host/process_guard.hpp"
#include "record/animation_recorder.hpp"
#include "record/input_recorder.hpp"
#include "record/shot_recorder.hpp"
#ifdef RI3_HAVE_WINDOW
#include "host/window_choices.hpp"
#include "host/window_module.hpp"
#endif

namespace fs = std::filesystem;
using namespace ri3;

namespace {

// The exit status of the exception being handled, its message reported; a bad command line also shows the
// usage.
int ReportEnd() {
  try {
    throw;
  } catch (const UsageError& e) {
    ReportLine(e.what());
    std::fputs(UsageText().c_str(), stderr);
    return e.exitCode();
  } catch (...) {
    return ReportRunEnd();
  }
}

constexpr std::string_view kShotsFolderGone =
    TrLater("the shots go to the starting folder, which is gone; give --shots a folder from /");

// The starting folder; empty when it has been removed since (or cannot be named).
fs::path StartingFolder() {
  try {
    return fs::current_path();
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

// A path of the command line, taken from the starting folder when it is relative.
fs::path FromStart(const fs::path& start, const char* option, const fs::path& path) {
  if (path.is_absolute()) return path;
  if (start.empty())
    throw RunEnd(kExitUsage, Tr("cannot take {1} {2} from the starting folder: it is gone; name it from /",
                                {option, path.string()}));
  return start / path;
}

// Every path on the command line is taken from the starting folder.
void TakePathsFrom(const fs::path& start, Options& options) {
  RecordSettings& record = options.record;
  if (record.shotsDir) {
    record.shotsDir = FromStart(start, "--shots", *record.shotsDir);
  } else {
    if (start.empty() && (record.sceneShots || !record.shotsAt.empty()))
      throw RunEnd(kExitUsage, std::string(Tr(kShotsFolderGone)));
    record.shotsDir = start;
  }
  if (record.recordFile) record.recordFile = FromStart(start, "--record", *record.recordFile);
  if (record.gifFile) record.gifFile = FromStart(start, "--gif", *record.gifFile);
  if (record.animationFile) record.animationFile = FromStart(start, "--animation", *record.animationFile);
  // These two keep their names as given, for the reports; they are read from the starting folder.
  if (options.inputFile) FromStart(start, "--input", *options.inputFile);
  if (options.dataDir) FromStart(start, "--data", *options.dataDir);
  CheckOutputsApart(record);
}

// What the choice of the data folder and FACE.DAT's folder depends on: --data, the program's own place and
// the environment.
Surroundings LookAround(const fs::path& start, const Options& options) {
  Surroundings around;
  around.start = start;
  if (options.dataDir) {
    std::error_code ec;
    const fs::path data = FromStart(start, "--data", *options.dataDir);
    if (!fs::is_directory(data, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
      throw RunEnd(kExitUsage,
                   Tr("cannot use the data folder {1}: {2}", {options.dataDir->string(), ec.message()}));
    around.given = data;
  }
  std::error_code ec;
  around.program = fs::read_symlink("/proc/self/exe", ec);  // empty where there is no such link
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) around.xdgDataHome = xdg;
  if (const char* home = std::getenv("HOME")) around.home = home;
  around.package = PackageDataFolder();
  return around;
}

std::unique_ptr<HostBase> MakeHost(const fs::path& start, Options& options) {
  if (options.headless) return std::make_unique<HeadlessHost>(std::move(options.host));
#ifdef RI3_HAVE_WINDOW
  // F12's and F9's pictures go where the desktop keeps pictures; without a home, where the game was started.
  fs::path captures = UserCapturesFolder();
  if (captures.empty()) captures = start;
  WindowSettings window;
  window.scale = options.scale;
  window.fullscreen = options.fullscreen;
  window.capturesDir = captures;
  window.gifScale = options.record.animationScale;
  window.choicesFile = UserWindowChoicesFile();
  window.scaling = options.scaling.value_or(ReadScalingChoice(window.choicesFile).value_or(Scaling::kCrisp));
  // For the tests only: a farewell that goes sooner, so that a test can tell an error report that stays.
  if (const char* farewell = std::getenv("RI3_TEST_FAREWELL_MS"); farewell && *farewell)
    window.farewellTime = std::chrono::milliseconds(std::strtol(farewell, nullptr, 10));
  auto host = OpenWindowHost(std::move(options.host), window);
  if (!host)
    throw RunEnd(
        kExitStartupStop,
        std::string(Tr("no display to open a window on; play where DISPLAY or WAYLAND_DISPLAY names one, "
                       "or play a mouse script without one: --headless --input FILE")));
  return host;
#else
  (void)start;
  throw RunEnd(
      kExitStartupStop,
      std::string(
          Tr("this build has no window host; play a mouse script without one: --headless --input FILE")));
#endif
}

// The run's recorders, in the order they write at the end: the shots (a script's shot lines, --scene-shots,
// --shot-at), --record, --gif, --animation.
std::vector<std::unique_ptr<Recorder>> MakeRecorders(const RecordSettings& record) {
  std::vector<std::unique_ptr<Recorder>> recorders;
  recorders.push_back(
      std::make_unique<ShotRecorder>(ShotSettings{*record.shotsDir, record.sceneShots, record.shotsAt}));
  if (record.recordFile)
    recorders.push_back(std::make_unique<InputRecording>(*record.recordFile, RI3_VERSION));
  for (const auto& file : {record.gifFile, record.animationFile})
    if (file) {
      auto animation =
          std::make_unique<AnimationRecorder>(record.animationScale, AnimationRecorder::Ending::kThrow);
      animation->Start(*file, 0);
      recorders.push_back(std::move(animation));
    }
  return recorders;
}

// Whether standard output is one of the outputs named (--record /dev/stdout, a pipe named both ways): the
// text screen then stays out of it, where it would follow the recording's or the animation's last byte.
bool StandardOutputIsNamed(const RecordSettings& record) {
  struct stat out {};
  if (fstat(STDOUT_FILENO, &out) != 0) return false;
  for (const auto* file : {&record.recordFile, &record.gifFile, &record.animationFile}) {
    struct stat named {};
    if (*file && stat((*file)->c_str(), &named) == 0 && named.st_dev == out.st_dev && named.st_ino == out.st_ino)
      return true;
  }
  return false;
}

int Run(int argc, char** argv, StopSignals& signals) {
  Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitNormal;
  }
  if (options.version) {
    std::printf("ri3plus %s\n", RI3_VERSION);
    return kExitNormal;
  }
  const fs::path start = StartingFolder();
  TakePathsFrom(start, options);
  LoadInputScript(options);
  if (options.record.shotsDir->empty() && options.host.script && !options.host.script->shots.empty())
    throw RunEnd(kExitUsage, std::string(Tr(kShotsFolderGone)));
  DataFolders folders = LocateFolders(LookAround(start, options));
  const bool screenToStandardOutput = !StandardOutputIsNamed(options.record);

  const auto recorders = MakeRecorders(options.record);  // outlive the host, which tells them to the end
  std::unique_ptr<HostBase> host = MakeHost(start, options);
  for (const auto& recorder : recorders) host->Observe(*recorder);

  // The program-wide state, zero-filled; big enough to live on the heap.
  auto game = std::make_unique<Game>();
  game->host = host.get();
  game->folders = std::move(folders);
  host->AttachDisplay(game->display);
  // From here on a signal ends the run as a closed window does: its files are written.
  signals.OnSignal([&host](int signal) { host->RequestStop(signal); });

  const int code = RunAndReport(*game, *host, options.headless ? ReportOnScreen::kNo : ReportOnScreen::kYes);
  host->Trace("exit", std::to_string(code));
  signals.OnSignal(nullptr);
  host.reset();  // closes the window before the text screen goes to the terminal
  if (screenToStandardOutput) PrintTextScreen(game->display, isatty(STDOUT_FILENO) != 0);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  StopSignals signals;
  try {
    return Run(argc, argv, signals);
  } catch (...) {
    return ReportEnd();
  }
}
