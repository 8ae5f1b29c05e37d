#pragma once
// The program's own shared objects (the window host, the animation encoders), each loaded only when a run
// needs it, so that a run that needs neither loads none of the libraries they bring along.

#include <filesystem>
#include <string_view>
#include <vector>

namespace ri3 {

// Where a shared object of the program's is looked for, first to last: where the install puts it from the
// program's own folder (`fromProgram`, relative), then beside the program, as in a build tree.
std::vector<std::filesystem::path> ProgramModulePlaces(const std::filesystem::path& program,
                                                       const std::filesystem::path& fromProgram,
                                                       std::string_view name);

// Loads the shared object `name` from the first of ProgramModulePlaces that holds one, for the rest of the
// process, and gives the address of its one export `entry`. One that cannot be found or loaded ends the run
// with a start-up stop: `said.cannotLoad` with the place and the loader's reason, or `said.notInstalled`
// with the name and where the program looked (msgids, translated here).
struct ModuleMessages {
  std::string_view cannotLoad;    // "cannot load the window host {1}: {2}"
  std::string_view notInstalled;  // "the window host is not installed with the program: no {1} at {2}"
};
const void* LoadProgramModule(std::string_view name, const char* entry,
                              const std::filesystem::path& fromProgram, ModuleMessages said);

}  // namespace ri3
