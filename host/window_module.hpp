#pragma once
// The window host is a shared object of its own (ri3plus-window.so: host/sdl_window.cpp and the code it
// stands on), loaded only when a window opens, so that a headless run never loads SDL and the fifty libraries
// it brings along, which were half of such a run's time.

#include <memory>

#include "host/host_base.hpp"
#include "host/window_host.hpp"

namespace ri3 {

// What the shared object exports, under the name kWindowModuleEntry: its only symbol.
struct WindowModule {
  // The window host with its SDL window; nullptr when there is no display to open it on.
  std::unique_ptr<HostBase> (*makeWindowHost)(HostConfig config, const WindowSettings& settings);
};
inline constexpr char kWindowModuleEntry[] = "ri3_window_module";
inline constexpr char kWindowModuleName[] = "ri3plus-window.so";

// Loads the window's shared object (core/program_module.hpp says from where) and makes the window host:
// nullptr when there is no display to open it on. A shared object that cannot be found or loaded ends the run
// at its start, with where the program looked or the loader's reason.
std::unique_ptr<HostBase> OpenWindowHost(HostConfig config, const WindowSettings& settings);

}  // namespace ri3
