// ri3plus: the command line, the host, and one run of the game.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/sequence.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "host/headless_host.hpp"
#include "host/input_recorder.hpp"
#include "host/options.hpp"
#include "host/screen_render.hpp"
#ifdef RI3_HAVE_WINDOW
#include "host/window_host.hpp"
#endif

namespace fs = std::filesystem;
using namespace ri3;

namespace {

constexpr int kExitNormal = 0, kExitStartupStop = 1, kExitError = 2, kExitStarved = 3, kExitUsage = 64;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "ri3plus: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "ri3plus: %s\n%s", e.message.c_str(), UsageText());
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return kExitNormal;
  }
  if (options.version) {
    std::printf("ri3plus %s\n", RI3_VERSION);
    return kExitNormal;
  }

  // Every path on the command line but --data is taken from the starting folder.
  const fs::path start = fs::current_path();
  HostConfig config;
  config.shotsDir = options.shotsDir ? fs::absolute(*options.shotsDir) : start;
  config.sceneShots = options.sceneShots;
  config.trace = options.trace;
  config.adapter = options.adapter;
  config.mousePresent = !options.noMouse;
  config.clockSeconds = options.clockSeconds;
  config.shotsAt = options.shotsAt;
  config.version = RI3_VERSION;
  if (options.recordFile) config.recordFile = fs::absolute(*options.recordFile);
  if (options.gifFile) config.gifFile = fs::absolute(*options.gifFile);
  config.gifScale = options.gifScale;
  if (options.inputFile) {
    std::ifstream in(fs::absolute(*options.inputFile), std::ios::binary);
    if (!in) return Fail(kExitUsage, "cannot read the input script " + options.inputFile->string());
    std::ostringstream text;
    text << in.rdbuf();
    // A recording replays at the time of day it was made, unless --clock says otherwise.
    if (const auto clock = RecordedStartClock(text.str()); clock && !options.clockGiven) {
      config.clockSeconds = static_cast<int>(*clock / 1'000'000);
      config.clockFractionMicros = static_cast<std::uint32_t>(*clock % 1'000'000);
    }
    try {
      config.script = ParseScript(text.str());
    } catch (const ScriptError& e) {
      return Fail(kExitUsage,
                  options.inputFile->string() + ":" + std::to_string(e.lineNumber) + ": " + e.message);
    }
  }
  DataFolders folders{start, start};
  if (options.dataDir) {
    std::error_code ec;
    const fs::path data = fs::absolute(*options.dataDir, ec);
    if (!ec && !fs::is_directory(data, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec)
      return Fail(kExitUsage,
                  "cannot use the data folder " + options.dataDir->string() + ": " + ec.message());
    folders = {data, data};
  }

  std::unique_ptr<HostBase> host;
  if (options.headless) {
    host = std::make_unique<HeadlessHost>(std::move(config));
  } else {
#ifdef RI3_HAVE_WINDOW
    WindowSettings window{options.scale, options.fullscreen, start};
    host = MakeWindowHost(std::move(config), window);
    if (!host) return Fail(kExitStartupStop, "no display to open a window on; run with --headless");
#else
    return Fail(kExitStartupStop, "this build has no window host; run with --headless");
#endif
  }

  // The program-wide state, zero-filled; big enough to live on the heap.
  auto game = std::make_unique<Game>();
  game->host = host.get();
  game->folders = std::move(folders);
  host->AttachDisplay(game->display);

  int code = kExitNormal;
  try {
    RunGame(*game);
  } catch (const GameError& e) {
    code = Fail(kExitError, e.what());
  } catch (const StartupStop&) {
    code = kExitStartupStop;
  } catch (const QuitRequested&) {
    code = kExitNormal;
  } catch (const InputStarved&) {
    code = Fail(kExitStarved, "the input script has ended and the game is still waiting for the mouse");
  }
  try {
    host->Finish();
  } catch (const GameError& e) {
    if (code == kExitNormal) code = Fail(kExitError, e.what());
  } catch (const std::exception& e) {
    if (code == kExitNormal) code = Fail(kExitError, e.what());
  }
  host->Trace("exit", std::to_string(code));
  host.reset();  // closes the window before the text screen goes to the terminal
  if (game->display.mode() == DisplayMode::Text) {
    std::fputs(TextScreenDump(game->display, isatty(STDOUT_FILENO) != 0).c_str(), stdout);
    std::fflush(stdout);
  }
  return code;
}
