#include "entry/data_location.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/startup_checks.hpp"
#include "text/fonts.hpp"

namespace ri3 {

namespace fs = std::filesystem;

namespace {

constexpr int kDataFileCount = static_cast<int>(kRequiredFiles.size()) + 2;  // and the two fonts

// The same folder, however it is spelled (links, "..", a trailing slash).
bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

fs::path AbsoluteDirectory(const std::optional<std::string>& value) {
  if (!value || value->empty()) return {};
  const fs::path path(*value);
  return path.is_absolute() ? path : fs::path();
}

}  // namespace

fs::path InstalledDataFolder(const fs::path& program) {
  if (program.empty()) return {};
  return (program.parent_path() / RI3_DATA_FROM_PROGRAM).lexically_normal();
}

fs::path BuildTreeDataFolder(const fs::path& program) {
  if (program.empty()) return {};
  // A build tree is the folder CMake configured (its CMakeCache.txt): a copy of the program elsewhere beside
  // some folder named data is none.
  std::error_code ec;
  const fs::path tree = program.parent_path(), data = tree / "data";
  if (!fs::is_regular_file(tree / "CMakeCache.txt", ec) || !fs::is_directory(data, ec)) return {};
  return data;
}

int DataFilesIn(const fs::path& folder) {
  int count = 0;
  FolderSearch search(folder);
  for (const std::string_view name : kRequiredFiles) count += search.FileExists(name) ? 1 : 0;
  for (const std::string_view name : {kHangulFontFile, kLatinFontFile})
    count += search.FileExists(name) ? 1 : 0;
  return count;
}

fs::path PackageDataFolder() {
  return fs::path(RI3_PACKAGE_DATA_DIR);
}

bool IsOwnWritableFolder(const fs::path& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
  // The superuser passes every permission check: a folder made read-only by its bits (0555) is read-only
  // for root too.
  if ((info.st_mode & S_IWUSR) == 0 || (info.st_mode & S_IXUSR) == 0) return false;
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct statvfs mount {};
  return statvfs(folder.c_str(), &mount) == 0 && (mount.f_flag & ST_RDONLY) == 0;
}

fs::path PersonalFaceFolder(const std::optional<std::string>& xdgDataHome,
                            const std::optional<std::string>& home) {
  const fs::path base = PersonalFaceBase(xdgDataHome, home);
  if (base.empty()) return {};
  if (!AbsoluteDirectory(xdgDataHome).empty()) return base / "ri3plus";
  return base / ".local" / "share" / "ri3plus";
}

fs::path PersonalFaceBase(const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home) {
  if (const fs::path xdg = AbsoluteDirectory(xdgDataHome); !xdg.empty()) return xdg;
  fs::path base = AbsoluteDirectory(home);
  if (base.empty()) {
    // No usable $HOME: the home folder of the account.
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
      base = AbsoluteDirectory(std::string(found->pw_dir));
  }
  return base;
}

DataFolders LocateFolders(const Surroundings& around) {
  const fs::path installed = InstalledDataFolder(around.program);
  DataFolders folders;
  if (around.given) {
    folders.data = *around.given;
  } else {
    const auto lookedIn = [&](const fs::path& folder) {
      return std::any_of(folders.searched.begin(), folders.searched.end(),
                         [&](const fs::path& searched) { return SameFolder(searched, folder); });
    };
    if (!installed.empty()) folders.searched.push_back(installed);
    // A starting folder removed since has no name to look in.
    if (!around.start.empty() && !lookedIn(around.start)) folders.searched.push_back(around.start);
    // Last, so that it changes nothing where the other two served: a program run from its build tree
    // (build/ri3plus) has its data set beside it (build/data).
    if (const fs::path built = BuildTreeDataFolder(around.program); !built.empty() && !lookedIn(built))
      folders.searched.push_back(built);
    int most = -1;
    for (const fs::path& candidate : folders.searched) {
      const int count = DataFilesIn(candidate);
      if (count == kDataFileCount) {
        folders.data = candidate;
        break;
      }
      if (count >= most) {
        most = count;
        folders.data = candidate;
      }
    }
  }
  // Decided by the folder itself, not by the way the program was reached (a hard link, a copy, no /proc).
  const bool isInstalled = (!installed.empty() && SameFolder(folders.data, installed)) ||
                           (!around.package.empty() && SameFolder(folders.data, around.package));
  if (!isInstalled && IsOwnWritableFolder(folders.data)) {
    folders.face = folders.faceBase = folders.data;
  } else {
    folders.face = PersonalFaceFolder(around.xdgDataHome, around.home);
    folders.faceBase = PersonalFaceBase(around.xdgDataHome, around.home);
  }
  if (folders.face.empty())
    folders.face = folders.faceBase = folders.data;  // nowhere better: writing it there says why not
  return folders;
}

}  // namespace ri3
