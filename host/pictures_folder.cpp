#include "host/pictures_folder.hpp"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "core/errors.hpp"
#include "core/files.hpp"

namespace ri3 {

namespace fs = std::filesystem;

namespace {

// The value of one `XDG_PICTURES_DIR="..."` line, resolved against home; nothing for any other line or one
// that cannot be used. The rules are those of the desktop's own readers: blanks around the '=', "$HOME"
// followed by '/' or the closing quote, or an absolute path, a backslash taking the next character as it is.
std::optional<fs::path> PicturesLine(std::string_view line, const fs::path& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR";
  auto skipBlanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with(kKey)) return std::nullopt;
  line.remove_prefix(kKey.size());
  skipBlanks();
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  bool fromHome = false;
  if (line.starts_with("$HOME")) {
    line.remove_prefix(5);
    if (line.starts_with('/'))
      line.remove_prefix(1);
    else if (!line.starts_with('"'))
      return std::nullopt;  // "$HOMEWORK/..." is no folder under the home folder
    fromHome = true;
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  std::string value;
  bool closed = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The escaped character is added without being looked at, so \" puts a quote into the value
    // instead of closing it.
    if (line[i] == '\\' && i + 1 < line.size()) {
      value += line[++i];
    } else if (line[i] == '"') {
      closed = true;
      break;
    } else {
      value += line[i];
    }
  }
  // Text after the closing quote is ignored, but a line that ends before one sets nothing.
  if (!closed) return std::nullopt;
  while (value.size() > 1 && value.back() == '/') value.pop_back();
  if (!fromHome) return fs::path(value).lexically_normal();
  if (!home.is_absolute()) return std::nullopt;
  // "$HOME" and "$HOME/" both leave the value empty and give home itself, which PicturesFolder
  // then turns down.
  return (value.empty() ? home : home / value).lexically_normal();
}

fs::path WithoutTrailingSeparator(fs::path path) {
  path = path.lexically_normal();
  // A normalised "/home/u/" has an empty file name, and its parent is "/home/u". Without this step
  // the comparison with the home folder would miss paths that differ only in the last slash. The
  // root keeps its slash.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  return path;
}

}  // namespace

fs::path PicturesFolder(std::string_view userDirs, const fs::path& home) {
  std::optional<fs::path> set;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    std::string_view line = userDirs.substr(0, end);
    userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A later line that cannot be used yields nothing here and so leaves an earlier good value
    // standing.
    if (auto value = PicturesLine(line, home)) set = std::move(value);  // the last one counts
  }
  const fs::path homeFolder = home.is_absolute() ? WithoutTrailingSeparator(home) : fs::path();
  if (set && WithoutTrailingSeparator(*set) != homeFolder) return WithoutTrailingSeparator(*set);
  if (homeFolder.empty()) return {};
  return homeFolder / "Pictures";
}

fs::path ConfigFolder(const fs::path& home, const fs::path& xdgConfigHome) {
  return xdgConfigHome.is_absolute() ? xdgConfigHome : home.is_absolute() ? home / ".config" : fs::path();
}

fs::path CapturesFolder(const fs::path& home, const fs::path& xdgConfigHome) {
  const fs::path config = ConfigFolder(home, xdgConfigHome);
  std::string userDirs;
  if (!config.empty()) {
    // The desktop writes a few hundred bytes; far more is no such file.
    constexpr std::size_t kMaxBytes = 64 * 1024;
    FileData file;
    if (!ReadOrdinaryFile(config / "user-dirs.dirs", kMaxBytes, file))
      userDirs.assign(file.bytes.begin(), file.bytes.end());
  }
  const fs::path pictures = PicturesFolder(userDirs, home);
  if (pictures.empty()) return {};
  return pictures / kCapturesFolderName;
}

fs::path UserCapturesFolder() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An unset variable is a null pointer, from which no path may be built, so it becomes an empty
  // path. That is not absolute and counts as not given.
  return CapturesFolder(home ? fs::path(home) : fs::path(), config ? fs::path(config) : fs::path());
}

void MakeCapturesFolder(const fs::path& folder, const fs::path& home) {
  OpenOwnFolderFor(folder, home.is_absolute() ? home : fs::path(), folder.string());
}

void MakeCapturesFolder(const fs::path& folder) {
  const char* home = std::getenv("HOME");
  MakeCapturesFolder(folder, home ? fs::path(home) : fs::path());
}

fs::path CaptureNames::Take(const fs::path& folder, const std::string& stamp, std::string_view extension) {
  for (int n = 1;; ++n) {
    const fs::path path =
        folder / (stamp + (n == 1 ? std::string() : "-" + std::to_string(n)) + std::string(extension));
    if (taken_.count(path) != 0) continue;
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link still occupies its name.
    const fs::file_status status = fs::symlink_status(path, ec);
    // This test comes before the one of ec because a missing file may set ec as well, and here
    // that is the wanted result.
    if (status.type() == fs::file_type::not_found) {
      taken_.insert(path);
      return path;
    }
    if (ec)
      throw GameError(ErrorKind::WriteFailed,
                      path.string() + ": cannot look into its folder: " + SystemReason(ec.value()));
  }
}

}  // namespace ri3
