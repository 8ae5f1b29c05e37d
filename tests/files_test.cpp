#include "core/files.hpp"

#include <gtest/gtest.h>

#include "core/errors.hpp"
#include "tests/support/read_only_folder.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace ri3
