#include "entry/run.hpp"

#include <cstdio>

#include "app/sequence.hpp"
#include "core/errors.hpp"
#include "record/screen_render.hpp"

namespace ri3 {

int RunAndReport(Game& game, HostBase& host) {
  int code = kExitNormal;
  try {
    RunGame(game);
  } catch (const StartupStop&) {
    code = ReportRunEnd();
    host.HoldStopMessage();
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

void PrintTextScreen(const Display& display, bool colour) {
  if (display.mode() != DisplayMode::Text) return;
  std::fputs(TextScreenDump(display, colour).c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace ri3
