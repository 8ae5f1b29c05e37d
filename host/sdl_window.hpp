#pragma once
// The window host's window: an SDL2 window on a thread of its own, which pumps the window's events into the
// hand-over, turns each picture handed over into the window's texture through the registers, draws the arrow
// where the pointer is, presents at most one frame per display refresh, and answers F11 (full screen), F12
// (a screenshot), F9 (an animated GIF) and P or Pause (the pause). The only code that includes SDL; the
// game's thread's half is host/window_host.hpp.

#include <memory>

#include "host/host_base.hpp"
#include "host/window_host.hpp"

namespace ri3 {

// The window host with its SDL window; nullptr when there is no display to open it on.
std::unique_ptr<HostBase> MakeWindowHost(HostConfig config, const WindowSettings& settings);

}  // namespace ri3
