#pragma once
// One run of the game and its report, the same for both entries.

#include "core/game.hpp"
#include "host/host_base.hpp"

namespace ri3 {

// Runs the sequence on the game's host (the display attached, the recorders observed), then has the host
// finish its recordings. Every end is reported as one line; a start-up stop's message is held on the screen
// first. Returns the exit status, for the entry's last trace event ("exit").
int RunAndReport(Game& game, HostBase& host);

// The text screen the run ended on, to stdout (`colour`: with terminal escape sequences); nothing when the
// run ended in graphics. The window is closed first, so that the terminal is seen.
void PrintTextScreen(const Display& display, bool colour);

}  // namespace ri3
