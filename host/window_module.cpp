#include "host/window_module.hpp"

#include <utility>

#include "core/program_module.hpp"

namespace ri3 {

std::unique_ptr<HostBase> OpenWindowHost(HostConfig config, const WindowSettings& settings) {
  const auto* entry = static_cast<const WindowModule*>(LoadProgramModule(
      kWindowModuleName, kWindowModuleEntry, RI3_PROGRAM_MODULES_FROM_PROGRAM, "the window host"));
  return entry->makeWindowHost(std::move(config), settings);
}

}  // namespace ri3
