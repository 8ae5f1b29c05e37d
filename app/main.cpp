// ri3plus: the command line, the host, and one run of the game.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data_location.hpp"
#include "app/sequence.hpp"
#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "host/headless_host.hpp"
#include "host/options.hpp"
#include "host/process_guard.hpp"
#include "host/screen_render.hpp"
#ifdef RI3_HAVE_WINDOW
#include "host/window_host.hpp"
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

  // Every path on the command line but --data is taken from the starting folder.
  const fs::path start = fs::current_path();
  HostConfig& config = options.host;
  config.shotsDir = options.shotsDir ? fs::absolute(*options.shotsDir) : start;
  config.version = RI3_VERSION;
  if (config.recordFile) config.recordFile = fs::absolute(*config.recordFile);
  if (config.gifFile) config.gifFile = fs::absolute(*config.gifFile);
  LoadInputScript(options);
  Surroundings around;
  around.start = start;
  if (options.dataDir) {
    std::error_code ec;
    const fs::path data = fs::absolute(*options.dataDir, ec);
    if (!ec && !fs::is_directory(data, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
      throw RunEnd(kExitUsage,
                   "cannot use the data folder " + options.dataDir->string() + ": " + ec.message());
    around.given = data;
  }
  {
    std::error_code ec;
    around.program = fs::read_symlink("/proc/self/exe", ec);  // empty where there is no such link
  }
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) around.xdgDataHome = xdg;
  if (const char* home = std::getenv("HOME")) around.home = home;
  DataFolders folders = LocateFolders(around);

  std::unique_ptr<HostBase> host;
  if (options.headless) {
    host = std::make_unique<HeadlessHost>(std::move(config));
  } else {
#ifdef RI3_HAVE_WINDOW
    WindowSettings window{options.scale, options.fullscreen, start};
    host = MakeWindowHost(std::move(config), window);
    if (!host) throw RunEnd(kExitStartupStop, "no display to open a window on; run with --headless");
#else
    throw RunEnd(kExitStartupStop, "this build has no window host; run with --headless");
#endif
  }

  // The program-wide state, zero-filled; big enough to live on the heap.
  auto game = std::make_unique<Game>();
  game->host = host.get();
  game->folders = std::move(folders);
  host->AttachDisplay(game->display);
  // From here on a signal ends the run as a closed window does: its files are written.
  signals.OnSignal([&host](int signal) { host->RequestStop(signal); });

  int code = kExitNormal;
  try {
    RunGame(*game);
  } catch (const StartupStop&) {
    code = ReportEnd();
    host->HoldStopMessage();
  } catch (...) {
    code = ReportEnd();
  }
  try {
    host->Finish();
  } catch (...) {
    if (code == kExitNormal) code = ReportEnd();
  }
  host->Trace("exit", std::to_string(code));
  signals.OnSignal(nullptr);
  host.reset();  // closes the window before the text screen goes to the terminal
  if (game->display.mode() == DisplayMode::Text) {
    std::fputs(TextScreenDump(game->display, isatty(STDOUT_FILENO) != 0).c_str(), stdout);
    std::fflush(stdout);
  }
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
