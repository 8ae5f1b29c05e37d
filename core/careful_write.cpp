#include "core/careful_write.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "core/errors.hpp"
#include "core/files.hpp"

namespace ri3 {

namespace fs = std::filesystem;

namespace {

int SystemOpenAt(int folder, const char* name, int flags, unsigned mode) {
  return ::openat(folder, name, flags, static_cast<mode_t>(mode));
}
long SystemWrite(int file, const void* bytes, unsigned long count) {
  return static_cast<long>(::write(file, bytes, count));
}
int SystemFsync(int file) {
  return ::fsync(file);
}
int SystemFchmod(int file, unsigned mode) {
  return ::fchmod(file, static_cast<mode_t>(mode));
}
int SystemClose(int file) {
  return ::close(file);
}
int SystemLinkAt(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  return ::linkat(fromFolder, from, toFolder, to, flags);
}
int SystemRenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return ::renameat(fromFolder, from, toFolder, to);
}
int SystemUnlinkAt(int folder, const char* name, int flags) {
  return ::unlinkat(folder, name, flags);
}

// The process's umask. Setting it is the only portable way to read it, and two threads doing that at once
// could leave the process with the other's setting: Linux tells it in /proc/self/status, read first.
mode_t CurrentUmask() {
  const FileHandle status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
  if (status) {
    std::array<char, 4096> text{};
    const ssize_t n = ::read(status.get(), text.data(), text.size() - 1);
    const std::string_view seen(text.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    if (const auto at = seen.find("\nUmask:\t"); at != std::string_view::npos) {
      unsigned mask = 0;
      for (std::size_t i = at + 8; i < seen.size() && seen[i] >= '0' && seen[i] <= '7'; ++i)
        mask = mask * 8 + static_cast<unsigned>(seen[i] - '0');
      return static_cast<mode_t>(mask & 0777);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The permission bits a newly created file gets: all of read and write that the umask leaves, and always the
// owner's own (the program reads FACE.DAT back; some systems' umask says 0777).
unsigned NewFileMode() {
  return (0666u & ~static_cast<unsigned>(CurrentUmask())) | 0600u;
}

// A copy's name: "." STEM "." <16 hex digits> ".partial".
constexpr std::string_view kCopySuffix = ".partial";
constexpr std::size_t kRandomDigits = 16;
constexpr std::size_t kCopyNameOverhead = 2 + kRandomDigits + kCopySuffix.size();

// The longest name the folder's file system takes.
std::size_t NameMax(int folder) {
  const long max = ::fpathconf(folder, _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : 255;
}

// As much of the target's name as leaves room for the rest of a copy's name, cut between characters.
std::string CopyStem(const std::string& target, std::size_t nameMax) {
  const std::size_t room = nameMax > kCopyNameOverhead ? nameMax - kCopyNameOverhead : 0;
  if (target.size() <= room) return target;
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(target[cut]) & 0xC0) == 0x80)
    --cut;  // inside a UTF-8 sequence
  return target.substr(0, cut);
}

// A name no other writer picks by chance; creation is exclusive all the same, so a clash only costs a retry.
std::string CopyName(const std::string& stem, int attempt) {
  auto x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= static_cast<std::uint64_t>(::getpid()) << 40;
  x += 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(attempt + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::array<char, kRandomDigits + 1> digits{};
  std::snprintf(digits.data(), digits.size(), "%016llx", static_cast<unsigned long long>(x));
  return "." + stem + "." + digits.data() + std::string(kCopySuffix);
}

bool IsCopyName(std::string_view entry, std::string_view stem) {
  if (entry.size() != stem.size() + kCopyNameOverhead || entry[0] != '.' ||
      entry.substr(1, stem.size()) != stem || entry[1 + stem.size()] != '.' ||
      entry.substr(entry.size() - kCopySuffix.size()) != kCopySuffix)
    return false;
  for (const char c : entry.substr(2 + stem.size(), kRandomDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name in the folder is still the file open as `file`.
bool StillNamed(int folder, const std::string& name, int file) {
  struct stat opened {
  }, named{};
  return ::fstat(file, &opened) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         SameFile(opened, named);
}

void LockWaiting(int file) {
  while (::flock(file, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Space, quota and the disk fail a link as they fail a creation: no other way round them.
[[maybe_unused]] bool IsFatalForCreation(int errorNumber) {
  return errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EIO || errorNumber == EROFS;
}

}  // namespace

CarefulFile::CarefulFile(const fs::path& target, std::string_view shownName, const WriteCalls& calls)
    : calls_(calls), name_(target.filename().string()) {
  shown_ = shownName.empty() ? target.string() : std::string(shownName);
  try {
    if (name_.empty() || name_ == "." || name_ == "..") Fail("not a file name", 0);
    const fs::path parent = target.parent_path();
    folder_ = calls_.openAt(AT_FDCWD, (parent.empty() ? fs::path(".") : parent).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder_ < 0) Fail("cannot open its folder", errno);
    Open();
  } catch (...) {
    Discard();
    throw;
  }
}

CarefulFile::CarefulFile(FileHandle folder, std::string name, std::string_view shownName,
                         const WriteCalls& calls)
    : calls_(calls), shown_(shownName.empty() ? name : std::string(shownName)), name_(std::move(name)) {
  folder_ = folder.Release();
  try {
    if (name_.empty() || name_ == "." || name_ == ".." || name_.find('/') != std::string::npos)
      Fail("not a file name", 0);
    Open();
  } catch (...) {
    Discard();
    throw;
  }
}

CarefulFile::~CarefulFile() {
  Discard();
}

void CarefulFile::Discard() noexcept {
  if (file_ >= 0) calls_.close(file_);
  file_ = -1;
  if (!temporary_.empty()) calls_.unlinkAt(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  if (folder_ >= 0) calls_.close(folder_);
  folder_ = -1;
}

void CarefulFile::Open() {
  mode_ = TargetMode();
  stem_ = CopyStem(name_, NameMax(folder_));
  RemoveStaleCopies();
  if (!CreateUnnamed()) CreateNamed();
}

void CarefulFile::Fail(const std::string& what, int errorNumber) const {
  throw GameError(ErrorKind::WriteFailed,
                  shown_ + ": " + what + (errorNumber != 0 ? ": " + SystemReason(errorNumber) : ""));
}

// The existing file's permission bits, or a new file's. What is in the target's place is looked at, not
// what a symbolic link there points to: the link itself is what gets replaced. Nothing else is replaced: a
// device or FIFO in a written file's place is most likely there for a reason of its own.
unsigned CarefulFile::TargetMode() const {
  struct stat st {};
  if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) Fail("cannot look at it", errno);
    return NewFileMode();
  }
  if (S_ISREG(st.st_mode)) return static_cast<unsigned>(st.st_mode & 07777);
  if (S_ISLNK(st.st_mode)) return NewFileMode();
  Fail(FileKindName(st.st_mode) + " has that name", 0);
}

// Removes the copies of this target that a killed run left: named like ours, the user's own, and locked by
// no writer (a writer holds its copy's lock until the copy is in place or gone).
void CarefulFile::RemoveStaleCopies() const {
  std::vector<std::string> found;
  {
    const int listing = ::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
      ::close(listing);
      return;
    }
    while (const dirent* entry = ::readdir(dir))
      if (IsCopyName(entry->d_name, stem_)) found.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  for (const std::string& name : found) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileHandle copy(::openat(folder_, name.c_str(), O_RDONLY | kFlags));
    if (!copy) copy = FileHandle(::openat(folder_, name.c_str(), O_WRONLY | kFlags));
    struct stat st {};
    if (!copy || ::fstat(copy.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(copy.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work
    if (StillNamed(folder_, name, copy.get())) calls_.unlinkAt(folder_, name.c_str(), 0);
  }
}

// An unnamed file in the folder: nothing is left behind if the run is killed before it is named. False
// when the system or file system has none (the named way is taken then); other failures are reported.
bool CarefulFile::CreateUnnamed() {
#if defined(__linux__) && defined(O_TMPFILE)
  file_ = calls_.openAt(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file_ >= 0) {
    unnamed_ = true;
    ::flock(file_, LOCK_EX | LOCK_NB);  // held from the moment it gets a name
    return true;
  }
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) return false;
  Fail("cannot create it", errno);
#else
  return false;
#endif
}

// Gives the unnamed file a unique name in the folder: by its descriptor, which needs no /proc (but, before
// Linux 6.10, a privilege), else through /proc. False when neither way is open.
bool CarefulFile::NameUnnamed() {
#if defined(__linux__) && defined(O_TMPFILE)
  const std::string procPath = "/proc/self/fd/" + std::to_string(file_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = CopyName(stem_, attempt);
    if (calls_.linkAt(file_, "", folder_, name.c_str(), AT_EMPTY_PATH) == 0) {
      temporary_ = name;
      return true;
    }
    if (errno == EEXIST) continue;
    if (IsFatalForCreation(errno)) Fail("cannot create it", errno);
    if (calls_.linkAt(AT_FDCWD, procPath.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = name;
      return true;
    }
    if (errno == EEXIST) continue;
    if (IsFatalForCreation(errno)) Fail("cannot create it", errno);
    return false;
  }
#endif
  return false;
}

// A copy with a name of its own, created exclusively (never through a link) and locked.
void CarefulFile::CreateNamed() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = CopyName(stem_, attempt);
    const int file =
        calls_.openAt(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
      if (errno == EEXIST) continue;
      Fail("cannot create it", errno);
    }
    file_ = file;
    temporary_ = name;
    // Another run clearing stale copies may have locked it and taken its name in the moment before ours.
    LockWaiting(file_);
    if (StillNamed(folder_, temporary_, file_)) return;
    calls_.close(file_);
    file_ = -1;
    temporary_.clear();
  }
  Fail("cannot create it: every temporary name is taken", 0);
}

// The unnamed file cannot be named: what it holds goes into a named copy, written in one go at the end.
void CarefulFile::CopyUnnamedToNamed() {
  FileHandle unnamed(file_);
  file_ = -1;
  unnamed_ = false;
  CreateNamed();
  std::vector<char> buffer(1 << 16);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(unnamed.get(), buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("cannot write it", errno);
    if (n == 0) break;
    WriteAll(file_, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    at += n;
  }
  if (calls_.fchmod(file_, mode_) != 0) Fail("cannot set its permissions", errno);
  if (calls_.fsync(file_) != 0) Fail("cannot flush it to disk", errno);
}

void CarefulFile::WriteAll(int file, std::string_view bytes) const {
  while (!bytes.empty()) {
    const long n = calls_.write(file, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("cannot write it", n == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void CarefulFile::Write(std::string_view bytes) {
  if (file_ < 0) Fail("cannot write it: already finished", 0);
  WriteAll(file_, bytes);
}

void CarefulFile::Commit() {
  Finish(false);
}

FileHandle CarefulFile::CommitAndKeep() {
  return Finish(true);
}

FileHandle CarefulFile::Finish(bool keep) {
  if (file_ < 0) Fail("cannot write it: already finished", 0);
  if (calls_.fchmod(file_, mode_) != 0) Fail("cannot set its permissions", errno);
  if (calls_.fsync(file_) != 0) Fail("cannot flush it to disk", errno);
  if (unnamed_ && !NameUnnamed()) CopyUnnamedToNamed();
  (void)TargetMode();  // once more, just before the rename: what took the place meanwhile is not replaced
  // The copy's lock stays held until it is in place: unlocked, another run's writer would take the named copy
  // for one a killed run left.
  FileHandle kept(keep ? file_ : ::fcntl(file_, F_DUPFD_CLOEXEC, 0));
  if (keep) {
    file_ = -1;
  } else {
    const int file = file_;
    file_ = -1;
    // Some file systems report a late write error here; they flush at every close, a copy still open or not.
    if (calls_.close(file) != 0) Fail("cannot write it", errno);
  }
  if (calls_.renameAt(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
    Fail("cannot put the new file in its place", errno);
  temporary_.clear();
  if (kept) ::flock(kept.get(), LOCK_UN);
  if (!keep) kept.Reset();
  // The rename itself reaches the disk only with the folder. Some file systems cannot flush a folder.
  if (calls_.fsync(folder_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EBADF)
    Fail("written, but its folder cannot be flushed to disk", errno);
  return kept;
}

FileHandle KeepIfUnchanged(int folder, const std::string& name, std::string_view bytes,
                           std::string_view shownName, const WriteCalls& calls) {
  constexpr int kFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileHandle file(::openat(folder, name.c_str(), kFlags));
  struct stat st {};
  if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_nlink != 1 || static_cast<std::uintmax_t>(st.st_size) != bytes.size())
    return {};
  // One byte more than it should hold: a file that grew meanwhile is not the same.
  std::string held(bytes.size() + 1, '\0');
  std::size_t got = 0;
  while (got < held.size()) {
    const ssize_t n = ::pread(file.get(), held.data() + got, held.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got != bytes.size() || std::string_view(held.data(), got) != bytes) return {};
  const auto fail = [&](const std::string& what) {
    throw GameError(ErrorKind::WriteFailed,
                    std::string(shownName) + ": " + what + ": " + SystemReason(errno));
  };
  if (calls.fsync(file.get()) != 0) fail("cannot flush it to disk");
  if (calls.fsync(folder) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EBADF)
    fail("written, but its folder cannot be flushed to disk");
  return file;
}

void WriteWholeFile(const fs::path& target, std::string_view bytes, std::string_view shownName,
                    const WriteCalls& calls) {
  CarefulFile file(target, shownName, calls);
  file.Write(bytes);
  file.Commit();
}

void WriteWholeFile(const fs::path& target, std::string_view bytes, std::string_view shownName) {
  WriteWholeFile(target, bytes, shownName, SystemWriteCalls());
}

const WriteCalls& SystemWriteCalls() {
  static constexpr WriteCalls calls{SystemOpenAt, SystemWrite,  SystemFsync,    SystemFchmod,
                                    SystemClose,  SystemLinkAt, SystemRenameAt, SystemUnlinkAt};
  return calls;
}

// --- Outputs the user names
// ----------------------------------------------------------------------------------

namespace {

[[noreturn]] void FailOutput(const std::string& shown, const std::string& what, int errorNumber) {
  throw GameError(ErrorKind::WriteFailed,
                  shown + ": " + what + (errorNumber != 0 ? ": " + SystemReason(errorNumber) : ""));
}

// A write to a pipe whose reader has gone fails with EPIPE rather than ending the process.
long WriteWithoutSigpipe(int file, const void* bytes, std::size_t count) {
#ifdef __EMSCRIPTEN__
  return static_cast<long>(::write(file, bytes, count));
#else
  sigset_t pipe, old, pending;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigemptyset(&pending);
  ::sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
  const long n = static_cast<long>(::write(file, bytes, count));
  const int error = errno;
  if (n < 0 && error == EPIPE && !wasPending) {
    const timespec now{};
    ::sigtimedwait(&pipe, nullptr, &now);  // the signal this write raised, taken back
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return n;
#endif
}

#ifdef __linux__
// Where the name is one of the process's own descriptors by a link through /proc (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N): that descriptor, or -2 for a link through /proc to something else; -1 when the name
// goes nowhere through /proc.
int DescriptorNamed(const fs::path& path) {
  constexpr long kProcMagic = 0x9fa0;
  fs::path at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return -1;
    const fs::path folder = at.parent_path().empty() ? fs::path(".") : at.parent_path();
    struct statfs where {};
    if (::statfs(folder.c_str(), &where) == 0 && static_cast<long>(where.f_type) == kProcMagic) {
      std::error_code ec;
      const fs::path real = fs::canonical(folder, ec);
      const std::string number = at.filename().string();
      const bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
      if (!ec && digits && number.size() < 10 &&
          (real == "/proc/self/fd" || real == fs::path("/proc") / std::to_string(::getpid()) / "fd"))
        return std::stoi(number);
      return -2;
    }
    std::error_code ec;
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) return -1;
    at = target.is_absolute() ? target : folder / target;
  }
  return -1;
}
#endif

}  // namespace

std::optional<FileHandle> OpenOutputStream(const fs::path& path, std::string_view shownName) {
  const std::string shown = shownName.empty() ? path.string() : std::string(shownName);
  bool throughProc = false;
#ifdef __linux__
  if (const int descriptor = DescriptorNamed(path); descriptor >= 0) {
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) FailOutput(shown, "cannot write to that descriptor", errno);
    return FileHandle(copy);
  } else {
    throughProc = descriptor == -2;
  }
#endif
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (throughProc) FailOutput(shown, "cannot open it", errno);
    return std::nullopt;  // nothing there yet: a new file
  }
  if (!throughProc && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return std::nullopt;
  if (S_ISBLK(st.st_mode)) FailOutput(shown, "a block device has that name; it is never written to", 0);
  if (S_ISSOCK(st.st_mode)) FailOutput(shown, "a socket has that name", 0);
  if (S_ISDIR(st.st_mode)) FailOutput(shown, "a folder has that name", 0);
  // Not waiting for a FIFO's reader: one with none is reported at once.
  FileHandle stream(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!stream) {
    if (errno == ENXIO && S_ISFIFO(st.st_mode)) FailOutput(shown, "a FIFO with no reader", 0);
    FailOutput(shown, "cannot open it", errno);
  }
  if (::fstat(stream.get(), &st) != 0) FailOutput(shown, "cannot open it", errno);
  if (S_ISREG(st.st_mode) && !throughProc) return std::nullopt;  // an ordinary file took the place meanwhile
  const int flags = ::fcntl(stream.get(), F_GETFL);
  if (flags >= 0) ::fcntl(stream.get(), F_SETFL, flags & ~O_NONBLOCK);
  return stream;
}

OutputFile::OutputFile(const fs::path& path, std::string_view shownName)
    : shown_(shownName.empty() ? path.string() : std::string(shownName)) {
  if (auto stream = OpenOutputStream(path, shown_))
    stream_ = std::move(*stream);
  else
    file_.emplace(path, shown_);
}

void OutputFile::Write(std::string_view bytes) {
  if (file_) {
    file_->Write(bytes);
    return;
  }
  while (!bytes.empty()) {
    const long n = WriteWithoutSigpipe(stream_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor shared with another process may be non-blocking: wait until it takes more.
      pollfd ready{stream_.get(), POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (n <= 0) FailOutput(shown_, "cannot write it", n == 0 ? ENOSPC : errno);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::Commit() {
  if (file_) {
    file_->Commit();
    return;
  }
  if (::close(stream_.Release()) != 0 && errno != EINTR && errno != EINVAL)
    FailOutput(shown_, "cannot write it", errno);
}

void WriteOutputFile(const fs::path& path, std::string_view bytes, std::string_view shownName) {
  OutputFile output(path, shownName);
  output.Write(bytes);
  output.Commit();
}

}  // namespace ri3
