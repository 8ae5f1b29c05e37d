// ri3plus in a browser page: the page's settings as a command line, the web host, and one run of the game.
// The page (web/run.js) lays the data files into a folder of the in-memory file system before the run and
// passes `--data DIR`, `--trace` and `--input FILE` as the page's address asks, and `--record FILE` always:
// every run in the page is recorded.

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "entry/options.hpp"
#include "entry/run.hpp"
#include "host/web_host.hpp"
#include "record/input_recorder.hpp"

namespace fs = std::filesystem;
using namespace ri3;

namespace {

// The page's recorders: its own pictures (it makes their PNGs) and --record. It records no animation.
struct PageRecorders {
  std::optional<PagePictures> pictures;
  std::optional<InputRecording> input;
};

// The game on the page's host; the host is made before anything can fail, so the page always hears the end.
int Run(WebHost& host, Game& game, PageRecorders& recorders, int argc, char** argv) {
  Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.record.gifFile || options.record.animationFile)
    throw UsageError(std::string(options.record.gifFile ? "--gif" : "--animation") +
                     ": the browser page records no animation; its Screenshot button takes pictures");
  LoadInputScript(options);
  const fs::path data = options.dataDir ? *options.dataDir : fs::path("/data");
  host.Configure(std::move(options.host));
  game.folders = {data, data};
  host.Observe(recorders.pictures.emplace(options.record.sceneShots));
  if (options.record.recordFile)
    host.Observe(recorders.input.emplace(*options.record.recordFile, RI3_VERSION));
  return RunAndReport(game, host, ReportOnScreen::kYes);
}

}  // namespace

int main(int argc, char** argv) {
  PageRecorders recorders;  // outlive the host
  auto host = std::make_unique<WebHost>();
  // The program-wide state, zero-filled; big enough to live on the heap.
  auto game = std::make_unique<Game>();
  game->host = host.get();
  host->AttachDisplay(game->display);
  host->Started();

  int code = kExitNormal;
  try {
    code = Run(*host, *game, recorders, argc, argv);
  } catch (...) {
    code = ReportRunEnd();
  }
  host->Trace("exit", std::to_string(code));
  host->ShowNow();  // the last picture stays on the canvas: the farewell, or a stop's message
  PrintTextScreen(game->display, false);
  host->Ended(code);
  return code;
}
