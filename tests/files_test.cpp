#include "app/files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/support/in_temp_dir.hpp"

#include "app/errors.hpp"
#include "tests/support/run_game.hpp"
#include "tests/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

using test::InTempDir;

using FileServices = InTempDir;

TEST_F(FileServices, NamesMatchWhateverTheirLetterCaseAndOnlyOrdinaryFilesCount) {
  test::WriteFile("board1c.spr", "x");
  fs::create_directory("BOARD2X.SPR");
  EXPECT_EQ(FileExists("BOARD1C.SPR"), 1);
  EXPECT_EQ(FileExists("Board1c.Spr"), 1);
  EXPECT_EQ(FileExists("BOARD2X.SPR"), 0);  // a directory counts as missing
  EXPECT_EQ(FileExists("MISSING.SPR"), 0);
  EXPECT_EQ(FileExists("../board1c.spr"), 0);  // bare names only
  EXPECT_EQ(FileExists(""), 0);
}

TEST_F(FileServices, ReadingAMissingFileIsFileNotFoundAndIsTraced) {
  test::TestGame g;
  test::WriteFile("logo.spr", std::string("\xFD\0\0\0\0\x02\0ab", 9));
  const FileData d = ReadDataFile(*g, "LOGO.SPR", 4);
  EXPECT_EQ(d.length, 9u);
  EXPECT_EQ(d.bytes.size(), 4u);
  ASSERT_FALSE(g.host.trace.empty());
  EXPECT_EQ(g.host.trace.back(), "open LOGO.SPR");
  try {
    ReadDataFile(*g, "NONE.SPR");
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

TEST_F(FileServices, TextWriterReplacesTheFileInAnyLetterCaseAndReportsFailures) {
  test::TestGame g;
  test::WriteFile("face.dat", "old contents that are longer");
  TextWriter w(*g, "FACE.DAT");
  w.Write(" 23 \r\n");
  w.Close();
  EXPECT_EQ(test::ReadFile("face.dat"), " 23 \r\n");
  EXPECT_FALSE(fs::exists(fs::path("FACE.DAT")) && fs::exists(fs::path("face.dat")) &&
               !fs::equivalent("FACE.DAT", "face.dat"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);  // no second file, no leftover
  EXPECT_EQ(g.host.trace.back(), "write FACE.DAT");

  fs::create_directory("OUT.DAT");
  TextWriter d(*g, "OUT.DAT");
  EXPECT_THROW(d.Close(), GameError);
  if (geteuid() != 0) {  // root writes anywhere
    fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec);
    TextWriter ro(*g, "NEW.DAT");
    EXPECT_THROW(ro.Close(), GameError);
    fs::permissions(".", fs::perms::owner_all);
  }
}

}  // namespace
}  // namespace ri3
