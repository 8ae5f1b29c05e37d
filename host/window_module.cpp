#include "host/window_module.hpp"

#include <utility>

#include "core/program_module.hpp"
#include "core/translations.hpp"

namespace ri3 {

std::unique_ptr<HostBase> OpenWindowHost(HostConfig config, const WindowSettings& settings) {
  const auto* entry = static_cast<const WindowModule*>(LoadProgramModule(
      kWindowModuleName, kWindowModuleEntry, RI3_PROGRAM_MODULES_FROM_PROGRAM,
      {TrLater("cannot load the window host {1}: {2}"),
       TrLater("the window host is not installed with the program: no {1} at {2}")}));
  return entry->makeWindowHost(std::move(config), settings);
}

}  // namespace ri3
