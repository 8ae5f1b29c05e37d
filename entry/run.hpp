#pragma once
// One run of the game and its report, the same for both entries.

#include "core/game.hpp"
#include "host/host_base.hpp"

namespace ri3 {

// Whether an error report is shown on the text screen too, for a player who sees no terminal (the window,
// the page); the headless run reports on stderr alone.
enum class ReportOnScreen { kNo, kYes };

// Runs the sequence on the game's host (the display attached, the recorders observed), then has the host
// finish its recordings. Every end is reported as one line. What the screen shows at the end is held there
// (HoldStopMessage) until the player is done with it: the farewell, a start-up stop's message, and, with
// ReportOnScreen::kYes, an error report laid out on the text screen. A closed window holds nothing. Returns
// the exit status, for the entry's last trace event ("exit").
int RunAndReport(Game& game, HostBase& host, ReportOnScreen showReport);

// The text screen the run ended on, to stdout (`colour`: with terminal escape sequences); nothing when the
// run ended in graphics. The window is closed first, so that the terminal is seen.
void PrintTextScreen(const Display& display, bool colour);

}  // namespace ri3
