#include "core/program_module.hpp"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <string>
#include <system_error>

#include "core/errors.hpp"
#include "core/translations.hpp"

namespace ri3 {

namespace fs = std::filesystem;

std::vector<fs::path> ProgramModulePlaces(const fs::path& program, const fs::path& fromProgram,
                                          std::string_view name) {
  const fs::path folder = program.parent_path();
  return {(folder / fromProgram / name).lexically_normal(), folder / name};
}

namespace {

// The program's own file. Without /proc, the name the program was started by, from the folder it was started
// in (the program never changes its folder), its links followed.
fs::path ProgramFile() {
  std::error_code ec;
  fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return program;
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (!started || !*started) return {};
  program = fs::absolute(started, ec);
  if (ec) return {};
  const fs::path followed = fs::canonical(program, ec);
  return ec ? program : followed;
}

}  // namespace

const void* LoadProgramModule(std::string_view name, const char* entry, const fs::path& fromProgram,
                              ModuleMessages said) {
  std::error_code ec;
  const fs::path program = ProgramFile();
  std::string looked;
  for (const fs::path& place : ProgramModulePlaces(program, fromProgram, name)) {
    if (!fs::is_regular_file(place, ec)) {
      looked += (looked.empty() ? "" : ", ") + place.string();
      continue;
    }
    // Kept loaded for the rest of the process: its code runs until the process ends.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* error = module ? nullptr : dlerror();
    const void* found = module ? dlsym(module, entry) : nullptr;
    if (!found)
      throw RunEnd(kExitStartupStop,
                   Tr(said.cannotLoad, {place.string(), error ? std::string(error) : Tr("it has no {1}", {entry})}));
    return found;
  }
  throw RunEnd(kExitStartupStop, Tr(said.notInstalled, {name, looked}));
}

}  // namespace ri3
