#include "core/careful_write.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "tests/support/run_game.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// Which call fails, how, and how many calls of that kind succeed before it; the calls after it succeed.
struct Injection {
  std::string call;  // "open folder", "open file", "write", "fchmod", "fsync file", "close", "link", ...
  int errorNumber = 0;
  int skip = 0;
  bool shortWrites = false;  // every write takes at most 3 bytes
  bool noUnnamed = false;    // the file system has no unnamed files (as on many besides Linux's own)
};

// The test's injection lives here: the calls are plain function pointers.
Injection injected;
std::vector<std::string> made;  // every call made, by kind, in order

bool Failing(const std::string& call) {
  made.push_back(call);
  if (call != injected.call || injected.skip < 0) return false;
  if (injected.skip-- > 0) return false;  // only the one call fails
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
      // No /proc to name the unnamed copy by: it is written again under a name of its own.
      {{"link", ENOENT}, ""},
      {{"link", ENOSPC}, "Cannot write file: FACE.DAT: cannot create it: no space left"},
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

TEST(CarefulWrite, KeepsAnExistingFilesModeAndGivesANewOneTheUmasks) {
  test::TempDir tmp;
  const fs::path kept = tmp.path() / "KEPT.DAT", fresh = tmp.path() / "NEW.DAT";
  test::WriteFile(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0604), 0);
  const mode_t before = ::umask(027);
  WriteWholeFile(kept, "new");
  WriteWholeFile(fresh, "new");
  ::umask(before);
  EXPECT_EQ(ModeOf(kept), 0604u);
  EXPECT_EQ(ModeOf(fresh), 0640u);
}

// What a hostile data folder can hold in the writer's way: nothing outside the folder is touched, nothing
// waits for ever.
TEST(CarefulWrite, SymbolicLinksAndFifosInTheWayAreNeitherFollowedNorOpened) {
  test::TempDir tmp;
  const fs::path dir = tmp.path() / "data", outside = tmp.path() / "outside.txt";
  fs::create_directory(dir);
  test::WriteFile(outside, "not ours");
  // The old fixed temporary names, and the target itself, as links to a file outside.
  fs::create_symlink(outside, dir / ".FACE.DAT.partial");
  fs::create_symlink(outside, dir / "FACE.DAT");
  ASSERT_EQ(::mkfifo((dir / ".OTHER.DAT.partial").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((dir / "OTHER.DAT").c_str(), 0600), 0);
  WriteWholeFile(dir / "FACE.DAT", "face");
  WriteWholeFile(dir / "OTHER.DAT", "other");
  EXPECT_EQ(test::ReadFile(outside), "not ours");
  EXPECT_FALSE(fs::is_symlink(dir / "FACE.DAT"));
  EXPECT_EQ(test::ReadFile(dir / "FACE.DAT"), "face");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "OTHER.DAT")));
  EXPECT_EQ(test::ReadFile(dir / "OTHER.DAT"), "other");
  EXPECT_EQ(Entries(dir),
            (std::vector<std::string>{".FACE.DAT.partial", ".OTHER.DAT.partial", "FACE.DAT", "OTHER.DAT"}));
}

TEST(CarefulWrite, AFolderInTheTargetsPlaceIsReportedAndKept) {
  test::TempDir tmp;
  fs::create_directory(tmp.path() / "FACE.DAT");
  try {
    WriteWholeFile(tmp.path() / "FACE.DAT", "face", "FACE.DAT");
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot write file: FACE.DAT: a folder has that name");
  }
  EXPECT_TRUE(fs::is_directory(tmp.path() / "FACE.DAT"));
  EXPECT_EQ(Entries(tmp.path()), std::vector<std::string>{"FACE.DAT"});
}

}  // namespace
}  // namespace ri3
