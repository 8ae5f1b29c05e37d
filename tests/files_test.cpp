#include "core/files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/careful_write.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "tests/support/read_only_folder.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// Many names of one folder, as the start-up checks look for them: found in any letter case as FileExists
// finds them, from one listing taken at the first name not there as asked.
TEST(FileServices, AFolderSearchFindsNamesInAnyCaseFromOneListing) {
  test::TempDir tmp;
  const fs::path dir = tmp.path() / "data";
  fs::create_directory(dir);
  test::WriteFile(dir / "BOARD1a.SPR", "x");
  test::WriteFile(dir / "LOGO.SPR", "x");
  fs::create_directory(dir / "BOARD2X.SPR");
  FolderSearch search(dir);
  EXPECT_TRUE(search.FileExists("LOGO.SPR"));  // as asked: no listing yet
  test::WriteFile(dir / "board1b.spr", "x");
  EXPECT_TRUE(search.FileExists("BOARD1A.SPR"));  // listed here
  EXPECT_TRUE(search.FileExists("BOARD1B.SPR"));
  EXPECT_FALSE(search.FileExists("BOARD2X.SPR"));  // a directory counts as missing
  EXPECT_FALSE(search.FileExists("../data/LOGO.SPR"));
  EXPECT_FALSE(search.FileExists(""));
  // What comes after the listing in another letter case is not in it; as asked, it is found all the same.
  test::WriteFile(dir / "data2a.spr", "x");
  EXPECT_FALSE(search.FileExists("DATA2A.SPR"));
  EXPECT_TRUE(FileExists(dir, "DATA2A.SPR"));
  EXPECT_TRUE(search.FileExists("data2a.spr"));
  // A folder that is not there has nothing.
  FolderSearch none(tmp.path() / "none");
  EXPECT_FALSE(none.FileExists("LOGO.SPR"));
}

TEST(FileServices, NamesMatchWhateverTheirLetterCaseAndOnlyOrdinaryFilesCount) {
  test::TempDir tmp;
  const fs::path dir = tmp.path() / "data";
  fs::create_directory(dir);
  test::WriteFile(dir / "board1c.spr", "x");
  test::WriteFile(tmp.path() / "OUTSIDE.SPR", "x");
  fs::create_directory(dir / "BOARD2X.SPR");
  EXPECT_TRUE(FileExists(dir, "BOARD1C.SPR"));
  EXPECT_TRUE(FileExists(dir, "Board1c.Spr"));
  EXPECT_FALSE(FileExists(dir, "BOARD2X.SPR"));  // a directory counts as missing
  EXPECT_FALSE(FileExists(dir, "MISSING.SPR"));
  EXPECT_FALSE(FileExists(dir, "../board1c.spr"));  // bare names only
  EXPECT_FALSE(FileExists(dir, "../OUTSIDE.SPR"));
  EXPECT_FALSE(FileExists(dir, ""));
  EXPECT_EQ(FindFile(dir, "BOARD1C.SPR"), dir / "board1c.spr");
}

TEST(FileServices, ReadingAMissingFileIsFileNotFoundAndIsTraced) {
  test::TestGame g;
  test::WriteFile(g.At("logo.spr"), std::string("\xFD\0\0\0\0\x02\0ab", 9));
  const FileData d = ReadDataFile(*g, "LOGO.SPR", 4);
  EXPECT_EQ(d.length, 9u);
  EXPECT_EQ(d.bytes.size(), 4u);
  ASSERT_FALSE(g.host.trace.empty());
  EXPECT_EQ(g.host.trace.back(), "open LOGO.SPR");
  try {
    ReadDataFile(*g, "NONE.SPR", 16);
    FAIL();
  } catch (const GameError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::FileNotFound);
    EXPECT_EQ(e.detail(), "NONE.SPR");
  }
}

TEST(TextReader, LinesFollowTheOldReaderRules) {
  const std::string bytes("\0Picture for TARVO+.\x1b\r\n\0 120\r\n  a b \r\nx\0y\r\nlast", 47);
  TextReader r("T", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(r.ReadLine(), "Picture for TARVO+.\x1b");
  EXPECT_EQ(r.ReadLine(), "120");   // NUL dropped, the leading blank skipped
  EXPECT_EQ(r.ReadLine(), "a b ");  // blanks after the first character stay
  EXPECT_EQ(r.ReadLine(), "xy");    // NUL dropped wherever it stands
  EXPECT_EQ(r.ReadLine(), "last");  // the last line needs no CR LF
  try {
    r.ReadLine();
    FAIL();
  } catch (const GameError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::InputPastEnd);
  }
  const std::string longLine(100000, 'd');
  TextReader l("L", std::vector<std::uint8_t>(longLine.begin(), longLine.end()));
  EXPECT_EQ(l.ReadLine().size(), longLine.size());
}

TEST(TextReader, ReadingPastWhatWasReadOfALargerFileIsABadDataFileNotPastTheEnd) {
  struct Case {
    std::uintmax_t length;
    ErrorKind kind;
  };
  for (const Case c : {Case{4, ErrorKind::InputPastEnd}, Case{5, ErrorKind::BadDataFile},
                       Case{68'719'476'736, ErrorKind::BadDataFile}}) {
    TextReader r("T", FileData{{'a', '\r', '\n', 'b'}, c.length});
    EXPECT_EQ(r.ReadLine(), "a");
    EXPECT_EQ(r.ReadLine(), "b");
    try {
      r.ReadLine();
      FAIL();
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.length;
    }
  }
}

TEST(TextReader, NumbersAreSeparatedByBlanksAndLineEnds) {
  const std::string bytes = " 23 \r\n 0 \r\n\r\n 7";
  TextReader r("FACE.DAT", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_EQ(r.ReadNumber(), 23);
  EXPECT_EQ(r.ReadNumber(), 0);
  EXPECT_EQ(r.ReadNumber(), 7);
  EXPECT_THROW(r.ReadNumber(), GameError);
}

TEST(NumericValue, ReadsLikeTheOldVal) {
  EXPECT_EQ(RoundedValue(" 120"), 120);
  EXPECT_EQ(RoundedValue("120"), 120);
  EXPECT_EQ(RoundedValue("2.5"), 2);  // halves to even
  EXPECT_EQ(RoundedValue("3.5"), 4);
  EXPECT_EQ(RoundedValue("abc"), 0);
  EXPECT_EQ(RoundedValue("-7x"), -7);
  EXPECT_EQ(RoundedValue("99999999999"), 2147483647);
}

TEST(FileServices, TextWriterReplacesTheFileInAnyLetterCaseAndReportsFailures) {
  test::TestGame g;
  const fs::path dir = g.game->folders.face;
  test::WriteFile(dir / "face.dat", "old contents that are longer");
  TextWriter w(*g, dir, "FACE.DAT");
  w.Write(" 23 \r\n");
  w.Close();
  EXPECT_EQ(test::ReadFile(dir / "face.dat"), " 23 \r\n");
  EXPECT_FALSE(fs::exists(dir / "FACE.DAT") && fs::exists(dir / "face.dat") &&
               !fs::equivalent(dir / "FACE.DAT", dir / "face.dat"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);  // no second file, no leftover
  EXPECT_EQ(g.host.trace.back(), "write FACE.DAT");

  fs::create_directory(dir / "OUT.DAT");
  TextWriter d(*g, dir, "OUT.DAT");
  EXPECT_THROW(d.Close(), GameError);

  // A folder that refuses new files: the writer reports it.
  const test::ChildResult readOnly = test::InReadOnlyFolder(dir, [&] {
    try {
      TextWriter ro(*g, dir, "NEW.DAT");
      ro.Write("x");
      ro.Close();
      return 1;  // written after all
    } catch (const GameError& e) {
      return e.kind() == ErrorKind::WriteFailed ? 0 : 2;
    } catch (...) {
      return 3;
    }
  });
  EXPECT_EQ(readOnly.status, 0) << "in a folder made read-only by " << readOnly.how;
  EXPECT_FALSE(fs::exists(dir / "NEW.DAT"));
}

TEST(FileServices, TheFaceFolderIsWhereTheWriterWritesAndTheDataFolderIsLeftAlone) {
  test::TestGame g;
  const fs::path face = g.folder.path() / "profile";
  fs::create_directory(face);
  g.game->folders.face = face;
  TextWriter w(*g, g.game->folders.face, "FACE.DAT");
  w.Write("x");
  w.Close();
  EXPECT_EQ(test::ReadFile(face / "FACE.DAT"), "x");
  EXPECT_FALSE(fs::exists(g.At("FACE.DAT")));
  EXPECT_EQ(ReadFileIn(*g, face, "face.dat", 16).bytes, std::vector<std::uint8_t>{'x'});
}

// The read side's failures, injected where a disk or a permission would make them: each is the README's
// report, naming the file and the reason.
struct ReadInjection {
  std::string call;  // "stat", "open", "fstat", "read"
  int errorNumber = 0;
  int skip = 0;  // calls of that kind that succeed first; the one after fails, those after that succeed
  bool spent = false;
};
ReadInjection readInjected;

bool ReadFailing(const std::string& call) {
  if (call != readInjected.call || readInjected.spent) return false;
  if (readInjected.skip > 0) {
    --readInjected.skip;
    return false;
  }
  readInjected.spent = true;
  errno = readInjected.errorNumber;
  return true;
}

const ReadCalls kReadInjecting{
    [](const char* path, struct stat* info) {
      return ReadFailing("stat") ? -1 : SystemReadCalls().lookAt(path, info);
    },
    [](const char* path, int flags) {
      return ReadFailing("open") ? -1 : SystemReadCalls().open(path, flags);
    },
    [](int file, struct stat* info) {
      return ReadFailing("fstat") ? -1 : SystemReadCalls().lookAtOpen(file, info);
    },
    [](int file, void* into, unsigned long count, long long at) -> long {
      if (ReadFailing("read")) return -1;
      return SystemReadCalls().readAt(file, into, count < 4 ? count : 4, at);  // a few bytes at a time
    },
};

TEST(FileServices, AFileThatCannotBeReadIsReportedWithTheSystemsReason) {
  struct Case {
    ReadInjection injection;
    const char* report;  // empty: read whole
  };
  const Case cases[] = {
      {{"open", EACCES}, "Cannot read file: LOGO.SPR: permission denied"},
      {{"stat", EACCES}, "Cannot read file: LOGO.SPR: permission denied"},
      {{"read", EIO}, "Cannot read file: LOGO.SPR: I/O error"},
      {{"read", EIO, 2}, "Cannot read file: LOGO.SPR: I/O error"},  // half-way through
      {{"read", EINTR, 1}, ""},                                     // an interrupted read carries on
      {{"fstat", EIO}, "Cannot read file: LOGO.SPR: I/O error"},
      {{"open", ENOENT}, "File not found: LOGO.SPR"},  // gone between the look and the open
      {{"open", EMFILE}, "Cannot read file: LOGO.SPR: too many open files"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.injection.call + " " + std::to_string(c.injection.errorNumber));
    test::TestGame g;
    test::WriteFile(g.At("LOGO.SPR"), "twelve bytes");
    readInjected = c.injection;
    std::string report;
    try {
      const FileData d = ReadFileIn(*g, g.game->folders.data, "LOGO.SPR", 100, kReadInjecting);
      EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), "twelve bytes");
    } catch (const GameError& e) {
      report = e.what();
    }
    EXPECT_EQ(report, c.report);
    EXPECT_EQ(g.host.trace.back(), "open LOGO.SPR");
  }
  readInjected = {};
}

// A file that claims more than memory can hold: the report names the file and how much it wanted, never
// "std::bad_alloc". (Its size is faked through the seam: no disk holds such a file.)
TEST(FileServices, MemoryRunningOutForAFileIsAReportNamingTheFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on an allocation this large";
#else
  test::TestGame g;
  test::WriteFile(g.At("BOARD1X.SPR"), "small");
  const ReadCalls huge{SystemReadCalls().lookAt, SystemReadCalls().open,
                       [](int file, struct stat* info) {
                         const int result = ::fstat(file, info);
                         info->st_size = static_cast<off_t>(1) << 62;
                         return result;
                       },
                       SystemReadCalls().readAt};
  try {
    ReadFileIn(*g, g.game->folders.data, "BOARD1X.SPR", static_cast<std::size_t>(1) << 62, huge);
    FAIL();
  } catch (const GameError& e) {
    EXPECT_STREQ(e.what(), "Cannot read file: BOARD1X.SPR: out of memory for its 4611686018427387904 bytes");
  }
#endif
}

// The real permission, for a user the file is not open to (root reads everything: the child runs as nobody).
TEST(FileServices, AnUnreadableFileIsPermissionDeniedNotFileNotFound) {
  test::TestGame g;
  test::WriteFile(g.At("LOGO.SPR"), "x");
  ASSERT_EQ(::chmod(g.At("LOGO.SPR").c_str(), 0), 0);
  ASSERT_EQ(::chmod(g.folder.path().c_str(), 0755), 0);  // the temporary folder itself is the test's alone
  const test::ChildResult r = test::AsUnprivilegedUser([&] {
    try {
      ReadDataFile(*g, "LOGO.SPR", 16);
      return 1;
    } catch (const GameError& e) {
      return std::string(e.what()) == "Cannot read file: LOGO.SPR: permission denied" ? 0 : 2;
    }
  });
  EXPECT_EQ(r.status, 0) << r.how;
}

// Two runs at once: the face read back is the one this run wrote, though another run's FACE.DAT has taken
// the name since; the file on disk is the other run's, whole.
TEST(FileServices, AFileThisRunWroteIsReadBackAsWrittenWhateverTookItsNameSince) {
  test::TestGame g;
  const fs::path face = g.game->folders.face;
  TextWriter w(*g, face, "FACE.DAT");
  w.Write(" 23 \r\n mine \r\n");
  w.Close();
  WriteWholeFile(face / "FACE.DAT", " 7 \r\n the other run's \r\n");  // another run, just after
  const FileData back = ReadFileIn(*g, face, "FACE.DAT", 100);
  EXPECT_EQ(std::string(back.bytes.begin(), back.bytes.end()), " 23 \r\n mine \r\n");
  EXPECT_EQ(back.length, back.bytes.size());
  EXPECT_EQ(test::ReadFile(face / "FACE.DAT"), " 7 \r\n the other run's \r\n");
  EXPECT_EQ(g.host.trace.back(), "open FACE.DAT");
  // Bounded as any read: no more than asked for.
  const FileData part = ReadFileIn(*g, face, "face.dat", 4);
  EXPECT_EQ(std::string(part.bytes.begin(), part.bytes.end()), " 23 ");
  EXPECT_FALSE(part.whole());
  // Written again, the latest is what is read back.
  TextWriter again(*g, face, "FACE.DAT");
  again.Write("again");
  again.Close();
  EXPECT_EQ(g.game->written.size(), 1u);
  const FileData latest = ReadFileIn(*g, face, "FACE.DAT", 100);
  EXPECT_EQ(std::string(latest.bytes.begin(), latest.bytes.end()), "again");
}

// A FACE.DAT that already holds the very text stays the same file (no copy is made and flushed in its place)
// and is what the run reads back; anything else in its place, or a text that differs, is replaced as ever.
TEST(FileServices, AFileThatAlreadyHoldsTheTextIsKeptAndAnythingElseIsReplaced) {
  test::TempDir tmp;
  const fs::path face = tmp.path() / "face", other = tmp.path() / "elsewhere";
  fs::create_directory(face);
  fs::create_directory(other);
  const auto inode = [](const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  };
  const auto write = [&](std::string_view text) {
    test::TestGame g;
    TextWriter w(*g, face, "FACE.DAT");
    w.Write(text);
    w.Close();
    const FileData back = ReadFileIn(*g, face, "FACE.DAT", 100);
    EXPECT_EQ(std::string(back.bytes.begin(), back.bytes.end()), text);
    EXPECT_EQ(g.host.trace.back(), "open FACE.DAT");
  };
  const fs::path file = face / "FACE.DAT";
  write(" 23 \r\n 7 \r\n");
  const auto first = inode(file);
  write(" 23 \r\n 7 \r\n");
  EXPECT_EQ(inode(file), first);  // kept
  write(" 23 \r\n 8 \r\n");
  EXPECT_NE(inode(file), first);  // replaced
  EXPECT_EQ(test::ReadFile(file), " 23 \r\n 8 \r\n");

  // Longer or shorter by the last byte only.
  const auto same = inode(file);
  write(" 23 \r\n 8 \r\n ");
  EXPECT_NE(inode(file), same);
  const auto longer = inode(file);
  write(" 23 \r\n 8 \r\n");
  EXPECT_NE(inode(file), longer);

  // A symbolic link to a file holding the text: the link is replaced, what it points to left alone.
  test::WriteFile(other / "target", "same");
  fs::remove(file);
  fs::create_symlink(other / "target", file);
  write("same");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(test::ReadFile(other / "target"), "same");
  EXPECT_NE(inode(file), inode(other / "target"));

  // A file with a second name: replaced, so that the other name keeps what it had whatever comes later.
  fs::remove(file);
  test::WriteFile(other / "twin", "same");
  fs::create_hard_link(other / "twin", file);
  write("same");
  EXPECT_NE(inode(file), inode(other / "twin"));

  // Another user's file in the user's own folder: replaced by one of the user's own.
  if (::geteuid() == 0) {
    fs::remove(file);
    test::WriteFile(file, "same");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    const auto theirs = inode(file);
    write("same");
    EXPECT_NE(inode(file), theirs);
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
  }
}

// A data file found in another letter case is looked at first the next time its name is asked, while it is
// there; the name as asked still wins, and one gone since is looked for afresh.
TEST(FileServices, AFileFoundInAnotherLetterCaseIsRememberedWhileItIsThere) {
  test::TestGame g;
  const fs::path dir = g.game->folders.data;
  const auto read = [&] {
    const FileData d = ReadFileIn(*g, dir, "BOARD1C.SPR", 100);
    return std::string(d.bytes.begin(), d.bytes.end());
  };
  test::WriteFile(dir / "board1c.spr", "lower");
  EXPECT_EQ(read(), "lower");
  test::WriteFile(dir / "BOARD1c.SPR", "mixed");  // sorts first: a fresh search would take it
  EXPECT_EQ(read(), "lower");
  fs::remove(dir / "board1c.spr");
  EXPECT_EQ(read(), "mixed");
  test::WriteFile(dir / "BOARD1C.SPR", "as asked");
  EXPECT_EQ(read(), "as asked");
  fs::remove(dir / "BOARD1C.SPR");
  fs::remove(dir / "BOARD1c.SPR");
  fs::create_directory(dir / "Board1C.spr");  // not an ordinary file: not found, and said so
  EXPECT_THROW(read(), GameError);
}

// Why a data file is not found, when something says why: the stop's stderr line carries it.
TEST(FileServices, WhyAFileIsNotFoundSaysWhatIsThereOrWhyTheFolderCannotBeRead) {
  test::TempDir tmp;
  const fs::path dir = tmp.path() / "data";
  fs::create_directory(dir);
  ASSERT_EQ(::mkfifo((dir / "LOGO.SPR").c_str(), 0600), 0);
  EXPECT_EQ(WhyNotFound(dir, "logo.spr"), "It is a FIFO, not an ordinary file.");
  EXPECT_EQ(WhyNotFound(dir, "NONE.SPR"), std::nullopt);  // simply not there
  EXPECT_EQ(WhyNotFound(tmp.path() / "none", "LOGO.SPR"),
            "The folder " + (tmp.path() / "none").string() + " cannot be reached: no such file or folder.");
  test::WriteFile(tmp.path() / "file", "");
  EXPECT_EQ(WhyNotFound(tmp.path() / "file", "LOGO.SPR"),
            "The folder " + (tmp.path() / "file").string() + " is a file.");
  // Unreadable (0000) and search-only (0111) folders, for a user they are closed to.
  for (const unsigned bits : {0000u, 0111u, 0333u}) {
    const fs::path closed = tmp.path() / ("closed" + std::to_string(bits));
    fs::create_directory(closed);
    test::WriteFile(closed / "board1x.spr", "x");
    ASSERT_EQ(::chmod(closed.c_str(), bits), 0);
    const std::string expected = "The folder " + closed.string() + " cannot be read: permission denied.";
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);  // the temporary folder itself is the test's alone
    const test::ChildResult r = test::AsUnprivilegedUser([&] {
      return WhyNotFound(closed, "BOARD1X.SPR") == expected && !FileExists(closed, "BOARD1X.SPR") ? 0 : 1;
    });
    ::chmod(closed.c_str(), 0700);
    EXPECT_EQ(r.status, 0) << bits << " " << r.how;
  }
}

}  // namespace
}  // namespace ri3
