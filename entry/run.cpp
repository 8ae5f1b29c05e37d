#include "entry/run.hpp"

#include <cstdio>

#include "app/report_screen.hpp"
#include "app/sequence.hpp"
#include "core/errors.hpp"
#include "screen/screen_render.hpp"

namespace ri3 {

int RunAndReport(Game& game, HostBase& host, ReportOnScreen showReport) {
  int code = kExitNormal;
  try {
    RunGame(game);
    // The farewell stays on the screen, as the text did once the program had ended.
    host.HoldStopMessage(HostBase::Held::kAWhile);
  } catch (const StartupStop&) {
    code = ReportRunEnd();
    host.HoldStopMessage(HostBase::Held::kUntilClosed);
  } catch (const QuitRequested&) {
    code = ReportRunEnd();
  } catch (...) {
    const RunEnding ending = ReportRunEnding();
    code = ending.exitCode;
    if (showReport == ReportOnScreen::kYes && code == kExitError) {
      ShowReportOnTextScreen(game.display, ending.line);
      host.HoldStopMessage(HostBase::Held::kUntilClosed);
    }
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
