#include "host/window_module.hpp"

#include <dlfcn.h>

#include <string>
#include <system_error>
#include <utility>

#include "core/errors.hpp"
#include "core/translations.hpp"

namespace ri3 {

namespace fs = std::filesystem;

std::vector<fs::path> WindowModulePlaces(const fs::path& program, const fs::path& fromProgram) {
  const fs::path folder = program.parent_path();
  return {(folder / fromProgram / kWindowModuleName).lexically_normal(), folder / kWindowModuleName};
}

std::unique_ptr<HostBase> OpenWindowHost(HostConfig config, const WindowSettings& settings) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  std::string looked;
  for (const fs::path& place : WindowModulePlaces(program, RI3_WINDOW_MODULE_FROM_PROGRAM)) {
    if (!fs::is_regular_file(place, ec)) {
      looked += (looked.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Kept loaded for the rest of the process: the host's code, and SDL's, run until the process ends.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* error = module ? nullptr : dlerror();
    const auto* entry = module ? static_cast<const WindowModule*>(dlsym(module, kWindowModuleEntry)) : nullptr;
    if (!entry)
      throw RunEnd(kExitStartupStop, Tr("cannot load the window host {1}: {2}",
                                        {place.string(), error ? std::string(error)
                                                               : Tr("it has no {1}", {kWindowModuleEntry})}));
    return entry->makeWindowHost(std::move(config), settings);
  }
  throw RunEnd(kExitStartupStop, Tr("the window host is not installed with the program: no {1} at {2}",
                                    {kWindowModuleName, looked}));
}

}  // namespace ri3
