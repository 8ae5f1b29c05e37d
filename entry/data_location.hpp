#pragma once
// Where a run finds its data files and where it keeps FACE.DAT, worked out once by the entry.

#include <filesystem>
#include <optional>
#include <string>

#include "core/files.hpp"

namespace ri3 {

// What the choice depends on; the entry fills it from the command line, the process and the environment.
struct Surroundings {
  std::optional<std::filesystem::path> given;  // --data, absolute
  std::filesystem::path program;               // the running program's own file; empty when unknown
  std::filesystem::path start;                 // the folder the program was started in
  std::optional<std::string> xdgDataHome;      // $XDG_DATA_HOME
  std::optional<std::string> home;             // $HOME
  std::filesystem::path package = {};          // the package's data folder (PackageDataFolder()); empty: none
};

// Where the package installs the data set (/usr/share/games/ri3plus), whichever program runs.
std::filesystem::path PackageDataFolder();

// The data folder installed with the program at `program`: the same place relative to the program wherever
// the installed tree was moved or unpacked. Empty when `program` is.
std::filesystem::path InstalledDataFolder(const std::filesystem::path& program);

// The data set of a build tree beside its program (build/data for build/ri3plus, build/ being where CMake
// configured it: it holds CMakeCache.txt), when there is such a folder; else empty.
std::filesystem::path BuildTreeDataFolder(const std::filesystem::path& program);

// How many of the 61 data files (the 59 checked at the start and the two fonts) `folder` holds.
int DataFilesIn(const std::filesystem::path& folder);

// Whether `folder` is the user's own and can be written to now: owned by the effective user, writable by
// them by its permission bits (which root, who passes every check, is held to as well), on a file system
// mounted for writing.
bool IsOwnWritableFolder(const std::filesystem::path& folder);

// The user's own folder for FACE.DAT: $XDG_DATA_HOME/ri3plus, ~/.local/share/ri3plus when XDG_DATA_HOME is
// unset, empty or relative. Empty when there is no home folder to be found either.
std::filesystem::path PersonalFaceFolder(const std::optional<std::string>& xdgDataHome,
                                         const std::optional<std::string>& home);
// The folder PersonalFaceFolder is made in: $XDG_DATA_HOME or the home folder.
std::filesystem::path PersonalFaceBase(const std::optional<std::string>& xdgDataHome,
                                       const std::optional<std::string>& home);

// The run's folders. The data folder: --data when given; otherwise the first of the installed data folder
// and the starting folder that holds every data file, or, when none does, the one that holds the most (the
// starting folder when none holds more), whose start-up check then names what is missing and where the run
// looked. FACE.DAT goes into the data folder when it is the user's own writable folder and neither the
// data installed with the program nor the package's; otherwise into PersonalFaceFolder.
DataFolders LocateFolders(const Surroundings& around);

}  // namespace ri3
