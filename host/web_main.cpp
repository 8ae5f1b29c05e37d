// ri3plus in a browser page: the page's settings as a command line, the web host, and one run of the game.
// The page (web/page.js) lays the data files into a folder of the in-memory file system before the run
// and passes `--data DIR`, `--trace` and `--input FILE` as the page's address asks.

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/errors.hpp"
#include "app/game.hpp"
#include "app/sequence.hpp"
#include "host/options.hpp"
#include "host/screen_render.hpp"
#include "host/web_host.hpp"

EM_JS(void, ri3_started, (ri3::WebHost * host), { Module.web.started(host); });
EM_JS(void, ri3_ended, (int code), { Module.web.ended(code); });

namespace fs = std::filesystem;
using namespace ri3;

namespace {

constexpr int kExitNormal = 0, kExitStartupStop = 1, kExitError = 2, kExitUsage = 64;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "ri3plus: %s\n", message.c_str());
  return code;
}

int Run(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    return Fail(kExitUsage, e.message);
  }
  HostConfig config;
  config.trace = options.trace;
  if (options.inputFile) {
    std::ifstream in(*options.inputFile, std::ios::binary);
    if (!in) return Fail(kExitUsage, "cannot read the input script " + options.inputFile->string());
    std::ostringstream text;
    text << in.rdbuf();
    try {
      config.script = ParseScript(text.str());
    } catch (const ScriptError& e) {
      return Fail(kExitUsage, "the input script, line " + std::to_string(e.lineNumber) + ": " + e.message);
    }
  }
  if (options.dataDir) {
    std::error_code ec;
    fs::current_path(*options.dataDir, ec);
    if (ec) return Fail(kExitUsage, "cannot use the data folder " + options.dataDir->string());
  }

  auto host = std::make_unique<WebHost>(std::move(config));
  // The program-wide state, zero-filled; big enough to live on the heap.
  auto game = std::make_unique<Game>();
  game->host = host.get();
  host->AttachDisplay(game->display);
  ri3_started(host.get());

  int code = kExitNormal;
  try {
    RunGame(*game);
  } catch (const GameError& e) {
    code = Fail(kExitError, e.what());
  } catch (const StartupStop&) {
    code = kExitStartupStop;
  } catch (const QuitRequested&) {
    code = kExitNormal;
  }
  try {
    host->Finish();
  } catch (const GameError& e) {
    if (code == kExitNormal) code = Fail(kExitError, e.what());
  }
  host->Trace("exit", std::to_string(code));
  host->ShowNow();  // the last picture stays on the canvas: the farewell, or the stop's message
  if (game->display.mode() == DisplayMode::Text) {
    std::fputs(TextScreenDump(game->display, false).c_str(), stdout);
    std::fflush(stdout);
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  ri3_ended(code);
  return code;
}
