// ri3plus in a browser page: the page's settings as a command line, the web host, and one run of the game.
// The page (web/page.js) lays the data files into a folder of the in-memory file system before the run and
// passes `--data DIR`, `--trace` and `--input FILE` as the page's address asks.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sequence.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "entry/options.hpp"
#include "host/web_host.hpp"
#include "record/screen_render.hpp"

namespace fs = std::filesystem;
using namespace ri3;

namespace {

// The game on the page's host; the host is made before anything can fail, so the page always hears the end.
int Run(WebHost& host, Game& game, int argc, char** argv) {
  Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  HostConfig& config = options.host;
  if (config.gifFile)
    throw UsageError("--gif: the browser page records no GIF; its Screenshot button takes pictures");
  LoadInputScript(options);
  const fs::path data = options.dataDir ? *options.dataDir : fs::path("/data");
  host.Configure(std::move(config), data);
  game.folders = {data, data};

  int code = kExitNormal;
  try {
    RunGame(game);
  } catch (...) {
    code = ReportRunEnd();
  }
  try {
    host.Finish();
  } catch (...) {
    if (code == kExitNormal) code = ReportRunEnd();
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  auto host = std::make_unique<WebHost>();
  // The program-wide state, zero-filled; big enough to live on the heap.
  auto game = std::make_unique<Game>();
  game->host = host.get();
  host->AttachDisplay(game->display);
  host->Started();

  int code = kExitNormal;
  try {
    code = Run(*host, *game, argc, argv);
  } catch (...) {
    code = ReportRunEnd();
  }
  host->Trace("exit", std::to_string(code));
  host->ShowNow();  // the last picture stays on the canvas: the farewell, or a stop's message
  if (game->display.mode() == DisplayMode::Text) {
    std::fputs(TextScreenDump(game->display, false).c_str(), stdout);
    std::fflush(stdout);
  }
  host->Ended(code);
  return code;
}
