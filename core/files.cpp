#include "core/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <system_error>
#include <utility>

#include "core/careful_write.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"

namespace ri3 {

namespace fs = std::filesystem;

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool IsBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The names of the folder's entries, or nothing when it cannot be listed.
std::optional<std::vector<std::string>> ListedNames(const fs::path& folder) {
  DIR* dir = ::opendir((folder.empty() ? fs::path(".") : folder).c_str());
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Whether the exact name answers the search: whatever is there (through a link), or a link to nothing.
bool ExactEntry(const fs::path& exact, bool ordinaryFilesOnly) {
  struct stat st {};
  if (::stat(exact.c_str(), &st) == 0 && (!ordinaryFilesOnly || S_ISREG(st.st_mode))) return true;
  return !ordinaryFilesOnly && ::lstat(exact.c_str(), &st) == 0;
}

// Of the folder's names, the first in sorted order equal to `name` ignoring case (and an ordinary file).
std::optional<fs::path> MatchIgnoringCase(const fs::path& folder, std::span<const std::string> names,
                                          std::string_view name, bool ordinaryFilesOnly) {
  const std::string* found = nullptr;
  struct stat st {};
  for (const std::string& entryName : names) {
    if (!EqualIgnoringCase(entryName, name) || (found && entryName >= *found)) continue;  // the same answer
    if (ordinaryFilesOnly && (::stat((folder / entryName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
      continue;
    found = &entryName;  // whatever the listing order
  }
  if (!found) return std::nullopt;
  return folder / *found;
}

// Any directory entry (file or not) of that name in another letter case, for replacing on write.
std::optional<fs::path> FindEntry(const fs::path& folder, std::string_view name, bool ordinaryFilesOnly) {
  if (!IsBareName(name)) return std::nullopt;
  // One look at the exact name answers most searches.
  if (fs::path exact = folder / name; ExactEntry(exact, ordinaryFilesOnly)) return exact;
  const auto names = ListedNames(folder);
  if (!names) return std::nullopt;
  return MatchIgnoringCase(folder, *names, name, ordinaryFilesOnly);
}

// "user NAME", or the number where the account has no name.
[[maybe_unused]] std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  // Formatted, not concatenated: the compiler would spell a short literal into the code, where a spelling
  // check of the package reads it joined to the next instruction's bytes.
  std::array<char, 300> text{};
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    std::snprintf(text.data(), text.size(), "user %.255s", found->pw_name);
  else
    std::snprintf(text.data(), text.size(), "user %u", static_cast<unsigned>(uid));
  return text.data();
}

// Whether the folder open as `folder` is the user's own (the browser's file system has no other users).
template <typename Fail>
void RequireOwnFolder(int folder, const fs::path& shown, const Fail& fail) {
#ifndef __EMSCRIPTEN__
  struct stat st {};
  if (fstat(folder, &st) != 0)
    fail("cannot look at the folder " + shown.string() + ": " + SystemReason(errno));
  if (st.st_uid != geteuid())
    fail("the folder " + shown.string() + " is not yours (it belongs to " + UserName(st.st_uid) + ")");
#else
  (void)folder, (void)shown, (void)fail;
#endif
}

// Opens `folder` to write into, making what is missing of it, each folder for the user alone (0700) as the
// XDG rules ask of a program that makes its own data folder. From `base` down every folder and every
// symbolic link on the way must be the user's own: another user's link or folder in a shared home cannot
// send the file into their folder, or, for root, anywhere. Without `base` (or where it is not there yet),
// from the deepest part of the path that is there.
template <typename Fail>
FileHandle OpenOwnFolder(const fs::path& folder, fs::path base, const Fail& fail) {
  const fs::path relative = base.empty() ? fs::path() : folder.lexically_relative(base);
  if (base.empty() || relative.empty() || *relative.begin() == "..") base = folder;
  // What is not there yet is made here, the user's own.
  struct stat st {};
  while (stat(base.c_str(), &st) != 0 && base.has_relative_path()) base = base.parent_path();
  const fs::path start = base.empty() ? fs::path(".") : base;
  FileHandle at(open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!at) fail("cannot open the folder " + start.string() + ": " + SystemReason(errno));
  fs::path reached = base;
  bool below = false;
  for (const fs::path& part : folder.lexically_relative(base)) {
    if (part == "." || part.empty()) continue;
    reached /= part;
    below = true;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    FileHandle next(openat(at.get(), part.c_str(), kFlags | O_NOFOLLOW));
    if (!next && errno == ENOENT) {
      if (mkdirat(at.get(), part.c_str(), 0700) != 0 && errno != EEXIST)
        fail("cannot make the folder " + reached.string() + ": " + SystemReason(errno));
      next = FileHandle(openat(at.get(), part.c_str(), kFlags | O_NOFOLLOW));
    }
    if (!next && (errno == ELOOP || errno == ENOTDIR)) {
      struct stat link {};
      if (fstatat(at.get(), part.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
#ifndef __EMSCRIPTEN__
        if (link.st_uid != geteuid())
          fail("the folder " + reached.string() + " is not yours (a symbolic link of " +
               UserName(link.st_uid) + ")");
#endif
        next = FileHandle(openat(at.get(), part.c_str(), kFlags));
      } else {
        fail("cannot make the folder " + reached.string() + ": " + FileKindName(link.st_mode) +
             " has that name");
      }
    }
    if (!next) fail("cannot open the folder " + reached.string() + ": " + SystemReason(errno));
    RequireOwnFolder(next.get(), reached, fail);
    at = std::move(next);
  }
  if (!below) RequireOwnFolder(at.get(), start, fail);
  return at;
}

// The entry of the open folder whose name equals `name` ignoring ASCII case (an exact match wins).
std::optional<std::string> EntryIgnoringCase(int folder, std::string_view name) {
  struct stat st {};
  if (fstatat(folder, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return std::string(name);
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return std::nullopt;
  DIR* dir = fdopendir(listing);
  if (!dir) {
    close(listing);
    return std::nullopt;
  }
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (EqualIgnoringCase(entryName, name) && (!found || entryName < *found)) found = std::string(entryName);
  }
  closedir(dir);
  return found;
}

int SystemLookAt(const char* path, struct stat* info) {
  return ::stat(path, info);
}
int SystemOpen(const char* path, int flags) {
  return ::open(path, flags);
}
int SystemLookAtOpen(int file, struct stat* info) {
  return ::fstat(file, info);
}
long SystemReadAt(int file, void* into, unsigned long count, long long at) {
  return static_cast<long>(::pread(file, into, count, static_cast<off_t>(at)));
}

}  // namespace

std::string FileKindName(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a file";
  return "not a file";
}

const ReadCalls& SystemReadCalls() {
  static constexpr ReadCalls calls{SystemLookAt, SystemOpen, SystemLookAtOpen, SystemReadAt};
  return calls;
}

std::optional<fs::path> FindFile(const fs::path& folder, std::string_view name) {
  return FindEntry(folder, name, true);
}

bool FileExists(const fs::path& folder, std::string_view name) {
  return FindFile(folder, name).has_value();
}

FolderSearch::FolderSearch(fs::path folder) : folder_(std::move(folder)) {}

bool FolderSearch::FileExists(std::string_view name) {
  if (!IsBareName(name)) return false;
  if (ExactEntry(folder_ / name, true)) return true;
  if (!listed_) {
    listed_ = true;
    names_ = ListedNames(folder_).value_or(std::vector<std::string>{});
  }
  return MatchIgnoringCase(folder_, names_, name, true).has_value();
}

std::optional<std::string> NonOrdinaryEntry(const fs::path& folder, std::string_view name) {
  if (FindFile(folder, name)) return std::nullopt;
  const auto entry = FindEntry(folder, name, false);
  struct stat st {};
  if (!entry || ::stat(entry->c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  return FileKindName(st.st_mode);
}

std::optional<std::string> WhyNotFound(const fs::path& folder, std::string_view name) {
  if (const auto kind = NonOrdinaryEntry(folder, name)) return "It is " + *kind + ", not an ordinary file.";
  const fs::path shown = folder.empty() ? fs::path(".") : folder;
  struct stat st {};
  if (::stat(shown.c_str(), &st) != 0)
    return "The folder " + shown.string() + " cannot be reached: " + SystemReason(errno) + ".";
  if (!S_ISDIR(st.st_mode)) return "The folder " + shown.string() + " is " + FileKindName(st.st_mode) + ".";
  // A folder that may be searched but not listed finds names only in the letter case they are asked for.
  DIR* dir = ::opendir(shown.c_str());
  if (!dir) return "The folder " + shown.string() + " cannot be read: " + SystemReason(errno) + ".";
  ::closedir(dir);
  if (::access(shown.c_str(), X_OK) != 0)
    return "The folder " + shown.string() + " cannot be searched: " + SystemReason(errno) + ".";
  return std::nullopt;
}

std::vector<std::string> LookedInLines(const DataFolders& folders, std::size_t width) {
  std::vector<std::string> lines;
  for (const fs::path& folder : folders.searched) {
    const std::string lead = lines.empty() ? "Looked in " : "and in ";
    std::string path = folder.string();
    if (lead.size() + path.size() > width && width > lead.size() + 3)
      path = "..." + path.substr(path.size() - (width - lead.size() - 3));
    lines.push_back(lead + path);
  }
  return lines;
}

FileData ReadDataFile(Game& game, std::string_view name, std::size_t maxBytes) {
  return ReadFileIn(game, game.folders.data, name, maxBytes);
}

namespace {

// Reads into `into` from offset `at` until it is full or the file ends; the count read, or -1 with errno set.
long ReadUpTo(int file, std::span<std::uint8_t> into, std::uintmax_t at, const ReadCalls& calls) {
  std::size_t got = 0;
  while (got < into.size()) {
    const long n = calls.readAt(file, into.data() + got, into.size() - got, static_cast<long long>(at + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

ReadFailure Failed(int errorNumber) {
  return ReadFailure{errorNumber == ENOENT || errorNumber == ENOTDIR, SystemReason(errorNumber)};
}

ReadFailure Refused(mode_t mode) {
  return ReadFailure{false, "not an ordinary file (" + FileKindName(mode) + ")"};
}

// Reads up to maxBytes from the start of the open file, which must be an ordinary one.
std::optional<ReadFailure> ReadOpenFile(int file, std::size_t maxBytes, FileData& data,
                                        const ReadCalls& calls) {
  struct stat st {};
  if (calls.lookAtOpen(file, &st) != 0) return Failed(errno);
  if (!S_ISREG(st.st_mode)) return Refused(st.st_mode);
  const auto stated = static_cast<std::uintmax_t>(st.st_size);
  const auto wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(stated, maxBytes));
  try {
    data.bytes.assign(wanted, 0);
  } catch (const std::bad_alloc&) {
    return ReadFailure{false, "out of memory for its " + std::to_string(wanted) + " bytes"};
  }
  const long got = ReadUpTo(file, data.bytes, 0, calls);
  if (got < 0) return Failed(errno);
  data.bytes.resize(static_cast<std::size_t>(got));
  // A file cut short while it is read is as long as what it held.
  data.length = static_cast<std::size_t>(got) < wanted ? static_cast<std::uintmax_t>(got) : stated;
  if (static_cast<std::uintmax_t>(got) == stated && stated < maxBytes) {
    // A file that holds more than its size says (the files of /proc, say) is not what it claims to be.
    std::uint8_t more = 0;
    const long extra = ReadUpTo(file, std::span<std::uint8_t>(&more, 1), stated, calls);
    if (extra < 0) return Failed(errno);
    if (extra > 0) return ReadFailure{false, "not an ordinary file (it holds more than its stated size)"};
  }
  return std::nullopt;
}

}  // namespace

namespace {

// ReadOrdinaryFile's reading, once a look has found an ordinary file at `path`.
std::optional<ReadFailure> ReadLookedAt(const fs::path& path, std::size_t maxBytes, FileData& data,
                                        const ReadCalls& calls) {
  // Non-blocking: should a FIFO take the file's place after that look, opening it does not wait for a writer.
  const FileHandle file(calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) return Failed(errno);
  return ReadOpenFile(file.get(), maxBytes, data, calls);
}

}  // namespace

std::optional<ReadFailure> ReadOrdinaryFile(const fs::path& path, std::size_t maxBytes, FileData& data,
                                            const ReadCalls& calls) {
  // Looked at before it is opened: opening a device can do things of its own.
  struct stat st {};
  if (calls.lookAt(path.c_str(), &st) != 0) return Failed(errno);
  if (!S_ISREG(st.st_mode)) return Refused(st.st_mode);
  return ReadLookedAt(path, maxBytes, data, calls);
}

FileData ReadFileIn(Game& game, const fs::path& folder, std::string_view name, std::size_t maxBytes,
                    const ReadCalls& calls) {
  game.host->Trace("open", name);
  const auto report = [&](const ReadFailure& failure) {
    if (failure.missing) return GameError(ErrorKind::FileNotFound, std::string(name));
    return GameError(ErrorKind::ReadFailed, std::string(name) + ": " + failure.reason);
  };
  FileData data;
  for (const WrittenFile& written : game.written) {
    if (written.folder != folder || !EqualIgnoringCase(written.name, name)) continue;
    if (const auto failure = ReadOpenFile(written.file.get(), maxBytes, data, calls)) throw report(*failure);
    return data;
  }
  if (IsBareName(name)) {
    // The name as asked answers most reads: one look, and it is read.
    const fs::path exact = folder / name;
    struct stat st {};
    if (calls.lookAt(exact.c_str(), &st) == 0) {
      if (S_ISREG(st.st_mode)) {
        if (const auto failure = ReadLookedAt(exact, maxBytes, data, calls)) throw report(*failure);
        return data;
      }
    } else if (errno != ENOENT && errno != ENOTDIR) {
      throw report(Failed(errno));  // nothing of the name can be looked at
    }
  }
  // The ordinary file found in another letter case the last time, while it is one; else an ordinary file of
  // that name; failing that, whatever has the name, so that the report says why it cannot be read.
  std::optional<fs::path> path;
  const auto remembered =
      std::find_if(game.foundNames.begin(), game.foundNames.end(),
                   [&](const FoundName& f) { return f.folder == folder && f.asked == name; });
  struct stat st {};
  if (remembered != game.foundNames.end()) {
    const fs::path found = folder / remembered->found;
    if (::stat(found.c_str(), &st) == 0 && S_ISREG(st.st_mode)) path = found;
  }
  if (!path) path = FindFile(folder, name);
  if (!path) path = FindEntry(folder, name, false);
  if (!path) throw GameError(ErrorKind::FileNotFound, std::string(name));
  if (std::string found = path->filename().string(); remembered != game.foundNames.end())
    remembered->found = std::move(found);
  else if (found != name)
    game.foundNames.push_back({folder, std::string(name), std::move(found)});
  if (const auto failure = ReadOrdinaryFile(*path, maxBytes, data, calls)) throw report(*failure);
  return data;
}

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number += text[i++];
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == '.' && !point) {
      number += c;
      point = true;
    } else if (c == ' ') {
      continue;  // blanks inside a number are ignored, as the old readers did
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  return std::strtod(number.c_str(), nullptr);
}

long RoundedValue(std::string_view text) {
  const double v = NumericValue(text);
  if (!(v > -2147483648.0 && v < 2147483647.0)) return v < 0 ? -2147483647L : 2147483647L;
  return std::lrint(v);  // the default rounding mode sends halves to the even neighbour
}

namespace {

// How far a line runs in `rest` before it ends: up to its first carriage return or comma. The library's byte
// search looks for each, the comma only before the carriage return.
std::size_t LineLength(std::span<const std::uint8_t> rest) {
  const void* found = rest.empty() ? nullptr : std::memchr(rest.data(), '\r', rest.size());
  std::size_t length =
      found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - rest.data()) : rest.size();
  if (const void* comma = length ? std::memchr(rest.data(), ',', length) : nullptr)
    length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(comma) - rest.data());
  return length;
}

}  // namespace

TextReader::TextReader(std::string name, std::vector<std::uint8_t> bytes)
    : name_(std::move(name)), bytes_(std::move(bytes)) {}

TextReader::TextReader(std::string name, FileData file)
    : name_(std::move(name)), bytes_(std::move(file.bytes)), cutShort_(file.length > bytes_.size()) {}

void TextReader::PastEnd() const {
  if (cutShort_)
    throw GameError(ErrorKind::BadDataFile, name_ + ": larger than such a file can be (" +
                                                std::to_string(bytes_.size()) + " bytes read, no more)");
  throw GameError(ErrorKind::InputPastEnd, name_);
}

std::string TextReader::ReadLine() {
  if (AtEnd()) PastEnd();
  // The line ends at a carriage return (with the line feed after it) or a comma; a text picture's rows are
  // long, so the end is found first and the text taken in one go.
  const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
  const auto stop = begin + static_cast<std::ptrdiff_t>(LineLength(std::span(bytes_).subspan(pos_)));
  // Spaces before the text are left out, and zero bytes anywhere.
  const auto first = std::find_if(begin, stop, [](std::uint8_t c) { return c != ' ' && c != '\0'; });
  std::string text(first, stop);
  if (std::memchr(text.data(), '\0', text.size())) std::erase(text, '\0');
  pos_ = static_cast<std::size_t>(stop - bytes_.begin());
  if (stop != bytes_.end()) {
    ++pos_;
    if (*stop == '\r' && pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  }
  return text;
}

double TextReader::ReadNumber() {
  while (pos_ < bytes_.size() &&
         (bytes_[pos_] == ' ' || bytes_[pos_] == '\r' || bytes_[pos_] == '\n' || bytes_[pos_] == '\0'))
    ++pos_;
  if (AtEnd()) PastEnd();
  std::string text;
  while (pos_ < bytes_.size()) {
    const char c = static_cast<char>(bytes_[pos_]);
    if (c == ' ' || c == ',' || c == '\r' || c == '\n') break;
    if (c != '\0') text += c;
    ++pos_;
  }
  if (pos_ < bytes_.size() && bytes_[pos_] == ',') ++pos_;
  return NumericValue(text);
}

FileHandle OpenOwnFolderFor(const fs::path& folder, const fs::path& base, std::string_view name) {
  return OpenOwnFolder(folder, base, [&](const std::string& why) {
    throw GameError(ErrorKind::WriteFailed, std::string(name) + ": " + why);
  });
}

TextWriter::TextWriter(Game& game, fs::path folder, std::string name)
    : game_(game), folder_(std::move(folder)), name_(std::move(name)) {
  game_.host->Trace("write", name_);
}

void TextWriter::Close() {
  auto fail = [&](const std::string& why) { throw GameError(ErrorKind::WriteFailed, name_ + ": " + why); };
  if (!IsBareName(name_)) fail("not a plain file name");
  const fs::path base = folder_ == game_.folders.face ? game_.folders.faceBase : fs::path();
  FileHandle folder = OpenOwnFolder(folder_, base, fail);
  // Whatever has the name in another letter case is replaced. Two runs at once may each pick a different
  // spelling only if both are already there; each still replaces one entry with one whole file.
  std::string name = EntryIgnoringCase(folder.get(), name_).value_or(name_);
  const fs::path path = folder_ / name;
  const auto forget = [&] {
    std::erase_if(game_.written, [&](const WrittenFile& w) {
      return w.folder == folder_ && EqualIgnoringCase(w.name, name_);
    });
  };
#ifdef __EMSCRIPTEN__
  // The page runs one game in a file system of its own, where an open file is looked at through its name (a
  // descriptor kept past its rename finds nothing): read back by name there.
  CarefulFile file(std::move(folder), std::move(name), name_);
  file.Write(text_);
  forget();
  file.Commit();
#else
  // A run that shapes the face as the last one did finds its FACE.DAT already written.
  FileHandle kept = KeepIfUnchanged(folder.get(), name, text_, name_);
  if (!kept) {
    CarefulFile file(std::move(folder), std::move(name), name_);
    file.Write(text_);
    forget();
    kept = file.CommitAndKeep();
  }
  forget();
  game_.written.push_back({folder_, name_, std::move(kept)});
#endif
  game_.host->FileWritten(path);
}

}  // namespace ri3
