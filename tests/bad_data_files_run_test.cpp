// Damaged picture, bank and text-picture files in a run of the real program: each ends the run with one error
// report naming the file and the fault (exit status 2), never with a signal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shared/fixture_data.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scripted_game.hpp"

namespace ri3 {
namespace {

std::vector<std::string> ReportLines(const std::string& err) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < err.size();) {
    const auto end = err.find('\n', at);
    const std::string line = err.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind("ri3plus: ", 0) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

TEST(BadDataFiles, EachEndsTheRunWithOneReportNamingFileAndFault) {
  using test::Bytes;
  const Bytes logo = test::MemoryImage(test::EncodeBlock(20, 10, [](int, int) { return 3; }));
  const Bytes truncated(logo.begin(), logo.end() - 40);
  Bytes tall = logo;
  tall[7 + 2] = 200;  // 200 rows claimed, 10 stored
  const Bytes wide = test::MemoryImage(test::EncodeBlock(470, 1, [](int, int) { return 3; }));  // to x = 644
  Bytes bank(7 + 65535, 0);
  bank[0] = 0xFD, bank[5] = 0xFF, bank[6] = 0xFF;  // 65,535 bytes for a bank of 61,836
  std::vector<std::string> rows(300, std::string(4, 'd'));
  rows.insert(rows.begin(), {" 4", " 300"});
  const std::string tallText = test::TextPictureFile(rows);
  const std::string shortRow = test::TextPictureFile({" 4", " 2", "dddd", "dd"});
  // Board 1: OK at once, then the closing text picture.
  const std::string toBoardEnd = "wait 1\nclick 380 315\n";

  struct Case {
    const char* file;
    std::string bytes;
    std::string script;
    const char* report;  // the start of the one report line
  };
  const Case cases[] = {
      {"LOGO.SPR", test::AsString(truncated), "", "ri3plus: Input past end of file: LOGO.SPR: "},
      {"LOGO.SPR", std::string("\xFD\0", 2), "", "ri3plus: Input past end of file: LOGO.SPR: "},
      {"LOGO.SPR", test::AsString(tall), "", "ri3plus: Bad data file: LOGO.SPR: a block of 20x200"},
      {"LOGO.SPR", test::AsString(wide), "", "ri3plus: Illegal function call: LOGO.SPR: a block of 470x1"},
      {"BOARD0.SPR", test::AsString(bank), "", "ri3plus: Bad data file: BOARD0.SPR: length field 65535"},
      {"BOARD1X.SPR", tallText, toBoardEnd, "ri3plus: Subscript out of range: BOARD1X.SPR: "},
      {"BOARD1X.SPR", shortRow, toBoardEnd, "ri3plus: Illegal function call: BOARD1X.SPR: row 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " / " + c.report);
    test::TempDir tmp;
    const auto data = tmp.path() / "data";
    test::MakeFixtureDataSet(data);
    test::WriteBoardFixtures(data);
    test::WriteFile(data / c.file, c.bytes);
    const test::RunResult r = test::RunHeadless(data, c.script);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    const auto reports = ReportLines(r.err);
    ASSERT_EQ(reports.size(), 1u) << r.err;
    EXPECT_EQ(reports[0].rfind(c.report, 0), 0u) << reports[0];
  }
}

}  // namespace
}  // namespace ri3
