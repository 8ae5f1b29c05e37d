#include "core/careful_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/errors.hpp"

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

// The permission bits a newly created file gets: all of read and write that the umask leaves, and always the
// owner's own (the program reads FACE.DAT back; some systems' umask says 0777).
unsigned NewFileMode() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return (0666u & ~static_cast<unsigned>(mask)) | 0600u;
}

// A name no other writer picks by chance; creation is exclusive all the same, so a clash only costs a retry.
std::string TemporaryName(const std::string& target, int attempt) {
  auto x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= static_cast<std::uint64_t>(::getpid()) << 40;
  x += 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(attempt + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(x));
  return "." + target + "." + suffix + ".partial";
}

class CarefulWriter {
 public:
  CarefulWriter(const fs::path& target, std::string_view bytes, std::string shown, const WriteCalls& calls)
      : calls_(calls), bytes_(bytes), shown_(std::move(shown)), name_(target.filename().string()) {
    const fs::path parent = target.parent_path();
    folderPath_ = parent.empty() ? fs::path(".") : parent;
  }

  ~CarefulWriter() {
    CloseFile();
    if (!temporary_.empty()) calls_.unlinkAt(folder_, temporary_.c_str(), 0);
    if (folder_ >= 0) calls_.close(folder_);
  }

  void Run() {
    if (name_.empty() || name_ == "." || name_ == "..") Fail("not a file name", 0);
    folder_ = calls_.openAt(AT_FDCWD, folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder_ < 0) Fail("cannot open its folder", errno);
    const unsigned mode = TargetMode();
    bool named = false;
    if (CreateUnnamed()) {
      WriteAndFlush(mode);
      named = NameUnnamed();
    }
    if (!named) {
      CreateNamed();
      WriteAndFlush(mode);
    }
    const int file = file_;
    file_ = -1;
    if (calls_.close(file) != 0) Fail("cannot write it", errno);  // some file systems report late here
    if (calls_.renameAt(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
      Fail("cannot put the new file in its place", errno);
    temporary_.clear();
    // The rename itself reaches the disk only with the folder. Some file systems cannot flush a folder.
    if (calls_.fsync(folder_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EBADF)
      Fail("written, but its folder cannot be flushed to disk", errno);
  }

 private:
  [[noreturn]] void Fail(const std::string& what, int errorNumber) {
    throw GameError(ErrorKind::WriteFailed,
                    shown_ + ": " + what + (errorNumber != 0 ? ": " + SystemReason(errorNumber) : ""));
  }

  // The existing file's permission bits, or a new file's. What is in the target's place is looked at, not
  // what a symbolic link there points to: the link itself is what gets replaced.
  unsigned TargetMode() {
    struct stat st {};
    if (::fstatat(folder_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) Fail("cannot look at it", errno);
      return NewFileMode();
    }
    if (S_ISDIR(st.st_mode)) Fail("a folder has that name", 0);
    return S_ISREG(st.st_mode) ? static_cast<unsigned>(st.st_mode & 07777) : NewFileMode();
  }

  // An unnamed file in the folder: nothing is left behind if the run is killed before it is named. False
  // when the system or file system has none (the named way is taken then); other failures are reported.
  bool CreateUnnamed() {
#if defined(__linux__) && defined(O_TMPFILE)
    file_ = calls_.openAt(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (file_ >= 0) return true;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) return false;
    Fail("cannot create it", errno);
#else
    return false;
#endif
  }

  // Gives the unnamed file a unique name in the folder. False (the file closed) when it cannot be named.
  bool NameUnnamed() {
    const std::string procPath = "/proc/self/fd/" + std::to_string(file_);
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TemporaryName(name_, attempt);
      if (calls_.linkAt(AT_FDCWD, procPath.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temporary_ = name;
        return true;
      }
      if (errno == EEXIST) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EIO || errno == EROFS)
        Fail("cannot create it", errno);
      break;  // no /proc, say: the named way instead
    }
    CloseFile();
    return false;
  }

  void CreateNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string name = TemporaryName(name_, attempt);
      file_ =
          calls_.openAt(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (file_ >= 0) {
        temporary_ = name;
        return;
      }
      if (errno != EEXIST) Fail("cannot create it", errno);
    }
    Fail("cannot create it: every temporary name is taken", 0);
  }

  // The whole content and its permission bits, all on the disk.
  void WriteAndFlush(unsigned mode) {
    std::string_view left = bytes_;
    while (!left.empty()) {
      const long n = calls_.write(file_, left.data(), left.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("cannot write it", n == 0 ? ENOSPC : errno);
      left.remove_prefix(static_cast<std::size_t>(n));
    }
    if (calls_.fchmod(file_, mode) != 0) Fail("cannot set its permissions", errno);
    if (calls_.fsync(file_) != 0) Fail("cannot flush it to disk", errno);
  }

  void CloseFile() {
    if (file_ >= 0) calls_.close(file_);
    file_ = -1;
  }

  const WriteCalls& calls_;
  std::string_view bytes_;
  std::string shown_;
  std::string name_;
  fs::path folderPath_;
  int folder_ = -1;
  int file_ = -1;
  std::string temporary_;  // the named copy, removed unless it took the target's place
};

}  // namespace

const WriteCalls& SystemWriteCalls() {
  static constexpr WriteCalls calls{SystemOpenAt, SystemWrite,  SystemFsync,    SystemFchmod,
                                    SystemClose,  SystemLinkAt, SystemRenameAt, SystemUnlinkAt};
  return calls;
}

void WriteWholeFile(const fs::path& target, std::string_view bytes, std::string_view shownName,
                    const WriteCalls& calls) {
  CarefulWriter(target, bytes, shownName.empty() ? target.string() : std::string(shownName), calls).Run();
}

void WriteWholeFile(const fs::path& target, std::string_view bytes, std::string_view shownName) {
  WriteWholeFile(target, bytes, shownName, SystemWriteCalls());
}

}  // namespace ri3
