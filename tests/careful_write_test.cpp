#include "core/careful_write.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "tests/support/run_game.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// Which call fails, how, and how many calls of that kind succeed before it; `times` calls fail, those after
// succeed.
struct Injection {
  std::string call;  // "open folder", "open file", "write", "fchmod", "fsync file", "close", "link", ...
  int errorNumber = 0;
  int skip = 0;
  bool shortWrites = false;  // every write takes at most 3 bytes
  bool noUnnamed = false;    // the file system has no unnamed files (as on many besides Linux's own)
  int times = 1;
  std::string writeBeforeRename = {};  // a path another writer writes in the moment before this one's rename
  std::function<void()> whileWritten = {};  // done at the first write: what appears meanwhile
};

// The test's injection lives here: the calls are plain function pointers.
Injection injected;
std::vector<std::string> made;  // every call made, by kind, in order

bool Failing(const std::string& call) {
  made.push_back(call);
  if (call != injected.call) return false;
  if (injected.skip > 0) {
    --injected.skip;
    return false;
  }
  if (injected.times <= 0) return false;
  --injected.times;
  errno = injected.errorNumber;
  return true;
}

const WriteCalls kInjecting{
    [](int folder, const char* name, int flags, unsigned mode) {
      const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
      if (unnamed && injected.noUnnamed) {
        errno = EOPNOTSUPP;
        return -1;
      }
      if (Failing(unnamed                                        ? "open unnamed"
                  : (flags & O_DIRECTORY) && !(flags & O_WRONLY) ? "open folder"
                                                                 : "open file"))
        return -1;
      return SystemWriteCalls().openAt(folder, name, flags, mode);
    },
    [](int file, const void* bytes, unsigned long count) -> long {
      if (injected.whileWritten) std::exchange(injected.whileWritten, nullptr)();
      if (Failing("write")) return -1;
      return SystemWriteCalls().write(file, bytes, injected.shortWrites && count > 3 ? 3 : count);
    },
    [](int file) {
      struct stat st {};
      ::fstat(file, &st);
      if (Failing(S_ISDIR(st.st_mode) ? "fsync folder" : "fsync file")) return -1;
      return SystemWriteCalls().fsync(file);
    },
    [](int file, unsigned mode) { return Failing("fchmod") ? -1 : SystemWriteCalls().fchmod(file, mode); },
    [](int file) {
      struct stat st {};
      ::fstat(file, &st);
      const bool fail = !S_ISDIR(st.st_mode) && Failing("close");
      SystemWriteCalls().close(file);  // the descriptor is gone either way, as with the real call
      return fail ? -1 : 0;
    },
    [](int fromFolder, const char* from, int toFolder, const char* to, int flags) {
      return Failing("link") ? -1 : SystemWriteCalls().linkAt(fromFolder, from, toFolder, to, flags);
    },
    [](int fromFolder, const char* from, int toFolder, const char* to) {
      if (!injected.writeBeforeRename.empty()) {
        const std::string other = std::exchange(injected.writeBeforeRename, "");
        WriteWholeFile(other, "the other writer's");
      }
      return Failing("rename") ? -1 : SystemWriteCalls().renameAt(fromFolder, from, toFolder, to);
    },
    [](int folder, const char* name, int flags) { return SystemWriteCalls().unlinkAt(folder, name, flags); },
};

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

struct FailureCase {
  Injection injection;
  const char* message;  // the whole error report; empty: the write succeeds
};

// Every step of the writer failing in the ways a disk fails. On each: the report names the file, the step
// and the system's reason; the old file is whole; nothing else is left in the folder.
TEST(CarefulWrite, EachFailingStepLeavesTheOldFileAndNoTemporaryAndNamesTheReason) {
  const FailureCase cases[] = {
      {{"open folder", ENOENT},
       "Cannot write file: FACE.DAT: cannot open its folder: no such file or folder"},
      {{"open unnamed", EROFS}, "Cannot write file: FACE.DAT: cannot create it: read-only file system"},
      {{"open unnamed", EACCES}, "Cannot write file: FACE.DAT: cannot create it: permission denied"},
      {{"open unnamed", ENOSPC}, "Cannot write file: FACE.DAT: cannot create it: no space left"},
      {{"open unnamed", EOPNOTSUPP}, ""},  // the named copy instead
      // Where there are no unnamed files: the named copy, failing in turn, is removed.
      {{"open file", EACCES, 0, false, true},
       "Cannot write file: FACE.DAT: cannot create it: permission denied"},
      {{"open file", EEXIST, 0, false, true}, ""},  // a name taken: another one
      {{"write", ENOSPC, 0, false, true}, "Cannot write file: FACE.DAT: cannot write it: no space left"},
      {{"fsync file", EIO, 0, false, true},
       "Cannot write file: FACE.DAT: cannot flush it to disk: I/O error"},
      {{"close", EIO, 0, false, true}, "Cannot write file: FACE.DAT: cannot write it: I/O error"},
      {{"rename", EACCES, 0, false, true},
       "Cannot write file: FACE.DAT: cannot put the new file in its place: permission denied"},
      {{"write", ENOSPC}, "Cannot write file: FACE.DAT: cannot write it: no space left"},
      {{"write", EIO}, "Cannot write file: FACE.DAT: cannot write it: I/O error"},
      {{"write", EDQUOT}, "Cannot write file: FACE.DAT: cannot write it: disk quota exceeded"},
      {{"write", EINTR}, ""},  // an interrupted write is carried on
      {{"", 0, 0, true}, ""},  // short writes add up to the whole
      {{"fchmod", EPERM}, "Cannot write file: FACE.DAT: cannot set its permissions: permission denied"},
      {{"fsync file", EIO}, "Cannot write file: FACE.DAT: cannot flush it to disk: I/O error"},
      {{"fsync file", ENOSPC}, "Cannot write file: FACE.DAT: cannot flush it to disk: no space left"},
      {{"close", EIO}, "Cannot write file: FACE.DAT: cannot write it: I/O error"},
      // Not named by its descriptor (before Linux 6.10, unprivileged): named through /proc.
      {{"link", ENOENT}, ""},
      // Neither way (and no /proc): what it holds is copied into a copy of its own name.
      {{"link", ENOENT, 0, false, false, 2}, ""},
      {{"link", EPERM, 0, false, false, 2}, ""},
      {{"link", ENOSPC}, "Cannot write file: FACE.DAT: cannot create it: no space left"},
      {{"link", ENOENT, 0, false, false, 1000}, ""},  // every link refused
      {{"rename", EACCES},
       "Cannot write file: FACE.DAT: cannot put the new file in its place: permission denied"},
      {{"rename", EBUSY}, "Cannot write file: FACE.DAT: cannot put the new file in its place: busy"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.injection.call + " " + std::strerror(c.injection.errorNumber));
    test::TempDir tmp;
    const fs::path target = tmp.path() / "FACE.DAT";
    test::WriteFile(target, "the old face");
    injected = c.injection;
    made.clear();
    std::string report;
    try {
      WriteWholeFile(target, "the new face, longer than the old one", "FACE.DAT", kInjecting);
    } catch (const GameError& e) {
      report = e.what();
    }
    EXPECT_EQ(report, c.message);
    EXPECT_EQ(test::ReadFile(target), *c.message ? "the old face" : "the new face, longer than the old one");
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"FACE.DAT"});
  }
}

TEST(CarefulWrite, TheCopyReachesTheDiskBeforeItsRenameAndTheFolderAfter) {
  test::TempDir tmp;
  injected = {};
  made.clear();
  WriteWholeFile(tmp.path() / "FACE.DAT", "face", "FACE.DAT", kInjecting);
  auto at = [](const char* call) { return std::find(made.begin(), made.end(), call) - made.begin(); };
  EXPECT_LT(at("fsync file"), at("rename"));
  EXPECT_LT(at("close"), at("rename"));
  EXPECT_LT(at("rename"), at("fsync folder"));
  EXPECT_NE(at("fsync folder"), static_cast<long>(made.size()));
}

TEST(CarefulWrite, AFailedFolderFlushIsReportedWithTheNewFileInPlace) {
  test::TempDir tmp;
  test::WriteFile(tmp.path() / "FACE.DAT", "old");
  injected = {"fsync folder", EIO};
  try {
    WriteWholeFile(tmp.path() / "FACE.DAT", "new", "FACE.DAT", kInjecting);
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot write file: FACE.DAT: written, but its folder cannot be flushed to disk: I/O error");
  }
  EXPECT_EQ(test::ReadFile(tmp.path() / "FACE.DAT"), "new");
}

// A file kept because it already holds the bytes is flushed to disk with its folder as a new copy would
// be, and a failure to flush either is the writer's report.
TEST(CarefulWrite, AFileKeptAsItIsFlushedWithItsFolderAndAFailedFlushIsReported) {
  test::TempDir tmp;
  test::WriteFile(tmp.path() / "FACE.DAT", "face");
  const FileHandle folder(::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder);
  injected = {};
  made.clear();
  EXPECT_FALSE(KeepIfUnchanged(folder.get(), "FACE.DAT", "facE", "FACE.DAT", kInjecting));
  EXPECT_FALSE(KeepIfUnchanged(folder.get(), "NONE.DAT", "face", "FACE.DAT", kInjecting));
  EXPECT_TRUE(made.empty());
  const FileHandle kept = KeepIfUnchanged(folder.get(), "FACE.DAT", "face", "FACE.DAT", kInjecting);
  ASSERT_TRUE(kept);
  EXPECT_EQ(made, (std::vector<std::string>{"fsync file", "fsync folder"}));
  const struct {
    Injection injection;
    const char* report;
  } failures[] = {
      {{"fsync file", EIO}, "Cannot write file: FACE.DAT: cannot flush it to disk: I/O error"},
      {{"fsync folder", EIO},
       "Cannot write file: FACE.DAT: written, but its folder cannot be flushed to disk: I/O error"},
  };
  for (const auto& c : failures) {
    injected = c.injection;
    try {
      (void)KeepIfUnchanged(folder.get(), "FACE.DAT", "face", "FACE.DAT", kInjecting);
      ADD_FAILURE() << c.report;
    } catch (const GameError& e) {
      EXPECT_STREQ(e.what(), c.report);
    }
    EXPECT_EQ(test::ReadFile(tmp.path() / "FACE.DAT"), "face");
  }
  injected = {};
}

TEST(CarefulWrite, KeepsAnExistingFilesModeAndGivesANewOneTheUmasks) {
  test::TempDir tmp;
  const fs::path kept = tmp.path() / "KEPT.DAT", fresh = tmp.path() / "NEW.DAT",
                 link = tmp.path() / "LINK.DAT";
  test::WriteFile(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
  // A link's own bits say 0777: the file that replaces it is a new one, with a new file's bits.
  const fs::path pointedAt = tmp.path() / "pointed-at";
  test::WriteFile(pointedAt, "theirs");
  ASSERT_EQ(::chmod(pointedAt.c_str(), 0606), 0);
  fs::create_symlink(pointedAt, link);
  ASSERT_EQ(ModeOf(link), 0777u);
  const mode_t before = ::umask(027);
  WriteWholeFile(kept, "new");
  WriteWholeFile(fresh, "new");
  WriteWholeFile(link, "new");
  ::umask(before);
  EXPECT_EQ(ModeOf(kept), 0604u);
  EXPECT_EQ(ModeOf(fresh), 0640u);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ModeOf(link), 0640u);
  EXPECT_EQ(ModeOf(pointedAt), 0606u);
}

// The window's recorder writes on a thread of its own while the game writes FACE.DAT: the umask the new files
// get is the process's, and the writers never change it.
TEST(CarefulWrite, WritersOnSeveralThreadsKeepTheUmaskAndGiveEveryFileItsBits) {
  test::TempDir tmp;
  const mode_t before = ::umask(077);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i)
        WriteWholeFile(tmp.path() / ("f" + std::to_string(t) + "-" + std::to_string(i)), "x");
    });
  for (std::thread& w : writers) w.join();
  const mode_t after = ::umask(before);
  EXPECT_EQ(after, 077u);
  int wrong = 0;
  for (const std::string& name : Entries(tmp.path())) wrong += ModeOf(tmp.path() / name) == 0600u ? 0 : 1;
  EXPECT_EQ(wrong, 0);
}

// What a hostile data folder can hold in the writer's way: nothing outside the folder is touched, nothing
// waits for ever.
TEST(CarefulWrite, SymbolicLinksInTheWayAreReplacedNeverFollowedAndFifosNeverOpened) {
  test::TempDir tmp;
  const fs::path dir = tmp.path() / "data", outside = tmp.path() / "outside.txt";
  fs::create_directory(dir);
  test::WriteFile(outside, "not ours");
  // The old fixed temporary names, and the target itself, as links to a file outside.
  fs::create_symlink(outside, dir / ".FACE.DAT.partial");
  fs::create_symlink(outside, dir / "FACE.DAT");
  ASSERT_EQ(::mkfifo((dir / ".OTHER.DAT.partial").c_str(), 0600), 0);
  WriteWholeFile(dir / "FACE.DAT", "face");
  WriteWholeFile(dir / "OTHER.DAT", "other");
  EXPECT_EQ(test::ReadFile(outside), "not ours");
  EXPECT_FALSE(fs::is_symlink(dir / "FACE.DAT"));
  EXPECT_EQ(test::ReadFile(dir / "FACE.DAT"), "face");
  EXPECT_EQ(test::ReadFile(dir / "OTHER.DAT"), "other");
  EXPECT_EQ(Entries(dir),
            (std::vector<std::string>{".FACE.DAT.partial", ".OTHER.DAT.partial", "FACE.DAT", "OTHER.DAT"}));
}

// Only an ordinary file, a symbolic link or nothing is replaced. A device, FIFO, socket or folder in a
// written file's place is reported and kept as it was (as root the writer could replace /dev/null).
TEST(CarefulWrite, OnlyAFileALinkOrNothingIsReplacedAnythingElseIsReportedAndKept) {
  struct Case {
    const char* what;
    const char* report;  // empty: replaced by the new file
  };
  const Case cases[] = {
      {"nothing", ""},
      {"file", ""},
      {"link", ""},
      {"dangling link", ""},
      {"folder", "Cannot write file: OUT: a folder has that name"},
      {"FIFO", "Cannot write file: OUT: a FIFO has that name"},
      {"socket", "Cannot write file: OUT: a socket has that name"},
      {"character device", "Cannot write file: OUT: a character device has that name"},
      {"block device", "Cannot write file: OUT: a block device has that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir tmp;
    const fs::path target = tmp.path() / "OUT";
    const std::string what = c.what;
    int listening = -1;
    if (what == "file") test::WriteFile(target, "old");
    if (what == "link") fs::create_symlink("/etc/hostname", target);
    if (what == "dangling link") fs::create_symlink(tmp.path() / "none", target);
    if (what == "folder") fs::create_directory(target);
    if (what == "FIFO") {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    }
    if (what == "socket") {
      listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, target.c_str(), sizeof address.sun_path - 1);
      ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    if (what == "character device" || what == "block device") {
      // The null device's numbers (1, 3), or a loop device's (7, 0): never opened here, whatever it is.
      const bool character = what == "character device";
      if (::mknod(target.c_str(), (character ? S_IFCHR : S_IFBLK) | 0666,
                  character ? makedev(1, 3) : makedev(7, 0)) != 0) {
        std::printf("[ SKIPPED  ] %s: no device node can be made here (%s)\n", c.what, std::strerror(errno));
        continue;
      }
    }
    struct stat before {};
    ::lstat(target.c_str(), &before);
    std::string report;
    try {
      WriteWholeFile(target, "new", "OUT");
    } catch (const GameError& e) {
      report = e.what();
    }
    EXPECT_EQ(report, c.report);
    struct stat after {};
    ASSERT_EQ(::lstat(target.c_str(), &after), 0);
    if (*c.report) {
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_rdev, before.st_rdev);
    } else {
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_EQ(test::ReadFile(target), "new");
    }
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"OUT"});
    if (listening >= 0) ::close(listening);
  }
  EXPECT_NE(test::ReadFile("/etc/hostname"), "new");
}

// What takes the target's place while the copy is written is looked at again just before the rename: a FIFO
// or a device that appeared meanwhile is reported and kept, and the copy goes.
TEST(CarefulWrite, AFifoOrDeviceThatAppearsWhileTheFileIsWrittenIsReportedAndKept) {
  struct Case {
    const char* what;
    mode_t kind;
    const char* report;
  };
  const Case cases[] = {
      {"FIFO", S_IFIFO, "Cannot write file: OUT: a FIFO has that name"},
      {"character device", S_IFCHR, "Cannot write file: OUT: a character device has that name"},
  };
  for (const bool noUnnamed : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (noUnnamed ? ", named copy" : ", unnamed copy"));
      test::TempDir tmp;
      const fs::path target = tmp.path() / "OUT";
      test::WriteFile(target, "old");
      int appeared = -1;
      injected = {};
      injected.noUnnamed = noUnnamed;
      injected.whileWritten = [&] {
        ::unlink(target.c_str());
        appeared = ::mknod(target.c_str(), c.kind | 0600, c.kind == S_IFCHR ? makedev(1, 3) : 0);
      };
      std::string report;
      try {
        WriteWholeFile(target, "new", "OUT", kInjecting);
      } catch (const GameError& e) {
        report = e.what();
      }
      if (appeared != 0) {
        std::printf("[ SKIPPED  ] %s: it cannot be made here (%s)\n", c.what, std::strerror(errno));
        continue;
      }
      EXPECT_EQ(report, c.report);
      struct stat st {};
      ASSERT_EQ(::lstat(target.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
      EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"OUT"});
    }
}

// Every legal name can be written: a copy's name fits the folder's limit whatever the target's length.
TEST(CarefulWrite, NamesUpToTheLongestLegalOneAreWritten) {
  test::TempDir tmp;
  for (const std::size_t length : {1u, 228u, 229u, 230u, 240u, 254u, 255u}) {
    const std::string name(length, 'n');
    WriteWholeFile(tmp.path() / name, "first");
    WriteWholeFile(tmp.path() / name, "second");  // over an existing one too
    EXPECT_EQ(test::ReadFile(tmp.path() / name), "second") << length;
  }
  // Cut between characters, never inside one: a name of two-byte letters.
  std::string letters;
  for (int i = 0; i < 127; ++i) letters += "\xc3\xa9";  // 254 bytes of é
  WriteWholeFile(tmp.path() / letters, "letters");
  EXPECT_EQ(test::ReadFile(tmp.path() / letters), "letters");
  EXPECT_EQ(Entries(tmp.path()).size(), 8u);  // no copy left of any of them
  try {
    WriteWholeFile(tmp.path() / std::string(256, 'n'), "x", "LONG");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot write file: LONG: cannot look at it: name too long");
  }
}

// A copy is written piece by piece and nothing of it is seen until it takes the target's place whole.
TEST(CarefulWrite, AFileWrittenPieceByPieceIsUnseenUntilItsCommitAndGoneWithoutOne) {
  for (const bool noUnnamed : {false, true}) {
    SCOPED_TRACE(noUnnamed ? "named copy" : "unnamed copy");
    test::TempDir tmp;
    const fs::path target = tmp.path() / "RUN.GIF";
    test::WriteFile(target, "old");
    injected = {};
    injected.noUnnamed = noUnnamed;
    {
      CarefulFile file(target, "RUN.GIF", kInjecting);
      for (int i = 0; i < 1000; ++i) file.Write("piece " + std::to_string(i) + "\n");
      EXPECT_EQ(test::ReadFile(target), "old");
      EXPECT_EQ(Entries(tmp.path()).size(), noUnnamed ? 2u : 1u);
      file.Commit();
    }
    const std::string whole = test::ReadFile(target);
    EXPECT_EQ(whole.substr(0, 8), "piece 0\n");
    EXPECT_EQ(whole.substr(whole.size() - 10), "piece 999\n");
    {
      CarefulFile abandoned(target, "RUN.GIF", kInjecting);
      abandoned.Write("never");
    }
    EXPECT_EQ(test::ReadFile(target), whole);
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"RUN.GIF"});
  }
}

// The file kept open at the commit reads back what this writer wrote, whatever took its name after.
TEST(CarefulWrite, TheKeptFileReadsWhatWasWrittenAfterAnotherWriterReplacedIt) {
  test::TempDir tmp;
  const fs::path target = tmp.path() / "FACE.DAT";
  CarefulFile mine(target, "FACE.DAT");
  mine.Write("mine");
  const FileHandle kept = mine.CommitAndKeep();
  WriteWholeFile(target, "theirs, written after");
  std::string back(64, '\0');
  const ssize_t n = ::pread(kept.get(), back.data(), back.size(), 0);
  ASSERT_GE(n, 0);
  EXPECT_EQ(back.substr(0, static_cast<std::size_t>(n)), "mine");
  EXPECT_EQ(test::ReadFile(target), "theirs, written after");
}

// A named copy a killed run left is removed by the next write of the same file; one whose writer is still
// at work, or that is not an ordinary file of the user's own, is not.
TEST(CarefulWrite, CopiesLeftByAKilledRunAreRemovedByTheNextWriteAndLiveOnesKept) {
  test::TempDir tmp;
  const fs::path dir = tmp.path();
  const std::string longName(240, 'g');
  // Killed mid-write, before the copy was named or gone: a child process that never reaches its commit.
  for (const std::string& name : {std::string("big.gif"), longName}) {
    const pid_t child = ::fork();
    if (child == 0) {
      injected = {};
      injected.noUnnamed = true;  // a file system without unnamed files: the copy is named from the start
      CarefulFile file(dir / name, name, kInjecting);
      file.Write("half of it");
      ::_exit(0);  // as a kill: no destructor runs
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  auto copies = [&] {
    std::vector<std::string> found;
    for (const std::string& e : Entries(dir))
      if (e.size() > 8 && e[0] == '.' && e.substr(e.size() - 8) == ".partial") found.push_back(e);
    return found;
  };
  const std::vector<std::string> stale = copies();
  ASSERT_EQ(stale.size(), 2u);
  // Not ours to remove: a FIFO, and names that only look like copies of this file.
  const std::vector<std::string> others = {".big.gif.00000000000000ff.partial", ".big.gif.partial",
                                           ".other.gif.0123456789abcdef.partial"};
  ASSERT_EQ(::mkfifo((dir / others[0]).c_str(), 0600), 0);
  test::WriteFile(dir / others[1], "an old fixed name");
  test::WriteFile(dir / others[2], "another target's");
  // A writer at work on the same target: its copy stays and it still commits.
  injected = {};
  injected.noUnnamed = true;
  CarefulFile working(dir / "big.gif", "big.gif", kInjecting);
  working.Write("the working one");
  WriteWholeFile(dir / "big.gif", "the next run's");
  WriteWholeFile(dir / longName, "the next run's");
  std::vector<std::string> left = copies();
  for (const std::string& name : stale) EXPECT_EQ(std::count(left.begin(), left.end(), name), 0) << name;
  for (const std::string& name : others) EXPECT_EQ(std::count(left.begin(), left.end(), name), 1) << name;
  EXPECT_EQ(left.size(), others.size() + 1);  // and the working writer's
  working.Commit();
  EXPECT_EQ(test::ReadFile(dir / "big.gif"), "the working one");
  EXPECT_EQ(copies(), others);
}

// Another run writing the same file just as this one's copy waits for its rename (closed, named, not yet in
// place): it must not take the copy for one a killed run left.
TEST(CarefulWrite, AnotherWriterAtTheLastMomentLeavesThisWritersCopyAlone) {
  for (const bool noUnnamed : {false, true}) {
    SCOPED_TRACE(noUnnamed ? "named copy" : "unnamed copy");
    test::TempDir tmp;
    const fs::path target = tmp.path() / "m1-FaceWithItsGrade.png";
    injected = {};
    injected.noUnnamed = noUnnamed;
    injected.writeBeforeRename = target.string();
    WriteWholeFile(target, "this writer's", "shot", kInjecting);
    EXPECT_EQ(test::ReadFile(target), "this writer's");  // renamed last
    EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"m1-FaceWithItsGrade.png"});
  }
}

// --- outputs the user names: streams are written in place, never replaced
// --------------------------------------

TEST(OutputFile, ADescriptorNamedThroughProcIsWrittenToAndNothingReplaced) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  test::TempDir tmp;
  const fs::path link = tmp.path() / "to-the-pipe";
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
  for (const fs::path& name : {fs::path("/proc/self/fd/" + std::to_string(ends[1])),
                               fs::path("/dev/fd/" + std::to_string(ends[1])), link}) {
    WriteOutputFile(name, "through " + name.string() + "\n");
  }
  ::close(ends[1]);
  std::string got(4096, '\0');
  const ssize_t n = ::read(ends[0], got.data(), got.size());
  ::close(ends[0]);
  got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  EXPECT_EQ(got, "through /proc/self/fd/" + std::to_string(ends[1]) + "\nthrough /dev/fd/" +
                     std::to_string(ends[1]) + "\nthrough " + link.string() + "\n");
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST(OutputFile, AnOrdinaryFileBehindADescriptorIsWrittenWhereTheDescriptorStands) {
  test::TempDir tmp;
  const fs::path file = tmp.path() / "out.txt";
  test::WriteFile(file, "kept: ");
  const FileHandle appending(::open(file.c_str(), O_WRONLY | O_APPEND));
  ASSERT_TRUE(appending);
  WriteOutputFile("/dev/fd/" + std::to_string(appending.get()), "recording");
  EXPECT_EQ(test::ReadFile(file), "kept: recording");
}

TEST(OutputFile, AFifoIsWrittenWhenItHasAReaderAndReportedAtOnceWhenNot) {
  test::TempDir tmp;
  const fs::path fifo = tmp.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  try {
    WriteOutputFile(fifo, "x", "fifo");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot write file: fifo: a FIFO with no reader");
  }
  std::string got;
  const FileHandle reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader);
  std::thread drain([&] {
    std::array<char, 256> buffer{};
    for (;;) {
      const ssize_t n = ::read(reader.get(), buffer.data(), buffer.size());
      if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
      if (n == 0 && got.size() >= 100000) break;
      if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const std::string big(100000, 'r');
  WriteOutputFile(fifo, big, "fifo");  // more than a pipe holds: written as the reader takes it
  drain.join();
  EXPECT_EQ(got, big);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A descriptor shared with another process may be non-blocking: a full pipe behind it is waited on, however
// slowly its reader takes the bytes, never a failure once its 64 KiB are full.
TEST(OutputFile, AFullNonBlockingPipeIsWaitedOnNotAFailure) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  std::string got;
  std::thread reader([&] {
    std::array<char, 4096> buffer{};
    for (;;) {
      const ssize_t n = ::read(ends[0], buffer.data(), buffer.size());
      if (n == 0) break;
      if (n > 0) got.append(buffer.data(), static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // slower than the writer
    }
  });
  std::string big;
  for (int i = 0; big.size() < 300'000; ++i) big += std::to_string(i) + " ";
  std::string report;
  try {
    WriteOutputFile("/dev/fd/" + std::to_string(ends[1]), big, "run.gif");
  } catch (const GameError& e) {
    report = e.what();
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(report, "");
  EXPECT_TRUE(got == big) << got.size() << " of " << big.size() << " bytes came";
}

TEST(OutputFile, APipeWhoseReaderIsGoneIsAReportNotTheEndOfTheProcess) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  try {
    WriteOutputFile("/dev/fd/" + std::to_string(ends[1]), "nobody reads this", "rec.txt");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot write file: rec.txt: cannot write it: broken pipe");
  }
  ::close(ends[1]);
}

TEST(OutputFile, ADeviceNamedOnPurposeIsWrittenToAndStaysADevice) {
  test::TempDir tmp;
  const fs::path null = tmp.path() / "null", full = tmp.path() / "full", block = tmp.path() / "block";
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0 ||
      ::mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0)
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  WriteOutputFile(null, "into the null device");
  try {
    WriteOutputFile(full, "into the full device", "full");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot write file: full: cannot write it: no space left");
  }
  try {
    WriteOutputFile(block, "x", "block");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot write file: block: a block device has that name; it is never written to");
  }
  for (const fs::path& device : {null, full, block}) {
    struct stat st {};
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) << device;
  }
  // An ordinary name is written carefully, as any file.
  WriteOutputFile(tmp.path() / "rec.txt", "recording");
  EXPECT_EQ(test::ReadFile(tmp.path() / "rec.txt"), "recording");
}

}  // namespace
}  // namespace ri3
