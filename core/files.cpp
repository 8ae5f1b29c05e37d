#include "core/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <span>
#include <system_error>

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

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

bool IsBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Any directory entry (file or not) of that name in another letter case, for replacing on write.
std::optional<fs::path> FindEntry(const fs::path& folder, std::string_view name, bool ordinaryFilesOnly) {
  if (!IsBareName(name)) return std::nullopt;
  std::error_code ec;
  const fs::path exact = folder / name;
  if (fs::exists(fs::symlink_status(exact, ec)) &&
      (!ordinaryFilesOnly || fs::is_regular_file(fs::status(exact, ec))))
    return exact;
  std::optional<fs::path> found;
  const fs::path listed = folder.empty() ? fs::path(".") : folder;
  for (fs::directory_iterator it(listed, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (!EqualIgnoringCase(entry, name)) continue;
    if (ordinaryFilesOnly && !it->is_regular_file(ec)) continue;
    if (!found || entry < found->filename().string())
      found = folder / entry;  // the same answer whatever the listing order
  }
  return found;
}

// Makes `folder` and any missing folder above it, each for the user alone (0700), as the XDG rules ask of
// a program that makes its own data folder.
template <typename Fail>
void MakeFolder(const fs::path& folder, const Fail& fail) {
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST)
      fail("cannot make the folder " + made.string() + ": " + SystemReason(errno));
  }
}

}  // namespace

std::optional<fs::path> FindFile(const fs::path& folder, std::string_view name) {
  return FindEntry(folder, name, true);
}

bool FileExists(const fs::path& folder, std::string_view name) {
  return FindFile(folder, name).has_value();
}

std::optional<std::string> NonOrdinaryEntry(const fs::path& folder, std::string_view name) {
  if (FindFile(folder, name)) return std::nullopt;
  const auto entry = FindEntry(folder, name, false);
  struct stat st {};
  if (!entry || ::stat(entry->c_str(), &st) != 0 || S_ISREG(st.st_mode)) return std::nullopt;
  return KindOf(st.st_mode);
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

// Reads into `into` until it is full or the file ends; the count read, or -1 with errno set.
long ReadUpTo(int file, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::read(file, into.data() + got, into.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long>(got);
}

}  // namespace

std::optional<ReadFailure> ReadOrdinaryFile(const fs::path& path, std::size_t maxBytes, FileData& data) {
  auto failed = [](int errorNumber) {
    return ReadFailure{errorNumber == ENOENT || errorNumber == ENOTDIR, SystemReason(errorNumber)};
  };
  auto refused = [](mode_t mode) {
    return ReadFailure{false, "not an ordinary file (" + KindOf(mode) + ")"};
  };
  // Looked at before it is opened: opening a device can do things of its own.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return failed(errno);
  if (!S_ISREG(st.st_mode)) return refused(st.st_mode);
  // Non-blocking: should a FIFO take the file's place after that look, opening it does not wait for a writer.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return failed(errno);
  struct Closer {
    int file;
    ~Closer() { ::close(file); }
  } closer{file};
  if (::fstat(file, &st) != 0) return failed(errno);
  if (!S_ISREG(st.st_mode)) return refused(st.st_mode);
  const auto stated = static_cast<std::uintmax_t>(st.st_size);
  const auto wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(stated, maxBytes));
  data.bytes.assign(wanted, 0);
  const long got = ReadUpTo(file, data.bytes);
  if (got < 0) return failed(errno);
  data.bytes.resize(static_cast<std::size_t>(got));
  // A file cut short while it is read is as long as what it held.
  data.length = static_cast<std::size_t>(got) < wanted ? static_cast<std::uintmax_t>(got) : stated;
  if (static_cast<std::uintmax_t>(got) == stated && stated < maxBytes) {
    // A file that holds more than its size says (the files of /proc, say) is not what it claims to be.
    std::uint8_t more = 0;
    const long extra = ReadUpTo(file, std::span<std::uint8_t>(&more, 1));
    if (extra < 0) return failed(errno);
    if (extra > 0) return ReadFailure{false, "not an ordinary file (it holds more than its stated size)"};
  }
  return std::nullopt;
}

FileData ReadFileIn(Game& game, const fs::path& folder, std::string_view name, std::size_t maxBytes) {
  game.host->Trace("open", name);
  // An ordinary file of that name first; failing that, whatever has the name, so that the report says why it
  // cannot be read.
  auto path = FindFile(folder, name);
  if (!path) path = FindEntry(folder, name, false);
  if (!path) throw GameError(ErrorKind::FileNotFound, std::string(name));
  FileData data;
  if (const auto failure = ReadOrdinaryFile(*path, maxBytes, data)) {
    if (failure->missing) throw GameError(ErrorKind::FileNotFound, std::string(name));
    throw GameError(ErrorKind::ReadFailed, std::string(name) + ": " + failure->reason);
  }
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
  std::string text;
  bool started = false;
  while (pos_ < bytes_.size()) {
    const char c = static_cast<char>(bytes_[pos_++]);
    if (c == '\r') {
      if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
      break;
    }
    if (c == '\0') continue;
    if (c == ',') break;
    if (!started && c == ' ') continue;
    started = true;
    text += c;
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

TextWriter::TextWriter(Game& game, fs::path folder, std::string name)
    : game_(game), folder_(std::move(folder)), name_(std::move(name)) {
  game_.host->Trace("write", name_);
}

void TextWriter::Close() {
  auto fail = [&](const std::string& why) { throw GameError(ErrorKind::WriteFailed, name_ + ": " + why); };
  if (!IsBareName(name_)) fail("not a plain file name");
  std::error_code ec;
  if (!fs::exists(folder_, ec)) MakeFolder(folder_, fail);
  // Whatever has the name in another letter case is replaced. Two runs at once may each pick a different
  // spelling only if both are already there; each still replaces one entry with one whole file.
  const auto existing = FindEntry(folder_, name_, false);
  const fs::path path = existing ? *existing : folder_ / name_;
  WriteWholeFile(path, text_, name_);
  game_.host->FileWritten(path);
}

}  // namespace ri3
