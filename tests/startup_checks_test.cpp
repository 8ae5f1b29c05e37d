#include "app/startup_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

const std::string kTitleBar = std::string(30, ' ') + "\"MIRAVELLO 3 plus\"" + std::string(32, ' ');

std::string Row(const Display& d, int row) {
  std::string text;
  for (int column = 1; column <= kTextColumns; ++column)
    text += static_cast<char>(d.Cell(row, column).character);
  return text;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Lower(std::string_view name) {
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A folder holding an empty file for every data file name; `change` may take one away or alter it.
void MakeDataFolder(const fs::path& dir, const std::function<void(const fs::path&)>& change = {}) {
  fs::create_directories(dir);
  for (const auto name : kRequiredFiles) test::WriteFile(dir / std::string(name), "");
  if (change) change(dir);
}

class StartupChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    g_.game->display.EnterTextMode();  // the checks start on the text screen the program was started from
    g_.host.MouseReset(buttons_);
  }
  // Runs the checks; true if they passed, false if they stopped the run.
  bool Run() {
    try {
      RunStartupChecks(*g_);
      return true;
    } catch (const StartupStop&) {
      return false;
    }
  }
  const Display& screen() { return g_.game->display; }

  test::TestGame g_;
  const fs::path& dir() const { return g_.game->folders.data; }
  std::int16_t buttons_ = 0;
};

TEST_F(StartupChecks, AllPresentReportEachCheckThenEnterGraphicsMode) {
  MakeDataFolder(dir());
  test::WriteFile(dir() / "LEFTOVER.TXT", "");
  // Something on the screen beforehand scrolls away.
  g_.game->display.LocateCursor(25, 1);
  g_.game->display.PrintLine("C:\\GAMES>RI3");

  ASSERT_TRUE(Run());
  EXPECT_EQ(screen().mode(), DisplayMode::Graphics);
  ASSERT_GE(g_.host.waits.size(), 25u);
  EXPECT_EQ(std::vector<std::uint32_t>(g_.host.waits.begin(), g_.host.waits.begin() + 25),
            std::vector<std::uint32_t>(25, 3000));

  // What the text screen showed at the switch.
  EXPECT_EQ(Row(screen(), 1), kTitleBar);
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(screen().Cell(1, column).colour, 0x1F) << column;
  EXPECT_EQ(Trimmed(Row(screen(), 2)), "");
  EXPECT_EQ(Trimmed(Row(screen(), 3)), "  All files existed.");
  EXPECT_EQ(screen().Cell(3, 3).colour, 0x07);
  EXPECT_EQ(Trimmed(Row(screen(), 4)), "  Graphic card is OK.");
  EXPECT_EQ(Trimmed(Row(screen(), 5)), "  Mouse driver installed.");
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(Trimmed(Row(screen(), row)), "") << row;
}

TEST_F(StartupChecks, NamesMatchInAnyLetterCase) {
  for (const auto name : kRequiredFiles) test::WriteFile(dir() / Lower(name), "");
  EXPECT_TRUE(Run());
}

TEST_F(StartupChecks, RowThreeIsWrittenOverWithoutClearing) {
  test::WriteFile(dir() / "QOLM.SPR", "");
  test::WriteFile(dir() / "MV3.SPR", "");
  const std::string_view names[] = {"QOLM.SPR", "MV3.SPR"};
  EXPECT_TRUE(CheckRequiredFiles(*g_, names));
  EXPECT_EQ(Trimmed(Row(screen(), 3)), "  Found MV3.SPRR");  // the last letter of "Found QOLM.SPR" stays
}

struct FailureCase {
  const char* what;
  std::function<void(const fs::path&)> change;
  std::vector<std::string> args;
  std::vector<std::string> rows;  // rows 3 onwards as printed, trailing blanks dropped
};

std::vector<FailureCase> FailureCases() {
  return {
      {"a file missing in the middle; a later one missing is never reached",
       [](const fs::path& d) {
         fs::remove(d / "BOARD2X.SPR");
         fs::remove(d / "DATA4.BSP");
       },
       {},
       {"  Error.", "  BOARD2X.SPR not found."}},
      {"the last file missing",
       [](const fs::path& d) { fs::remove(d / "LVE.SPR"); },
       {},
       {"  Error.", "  LVE.SPR not found."}},
      {"a directory in place of a file",
       [](const fs::path& d) {
         fs::remove(d / "LINE.SPR");
         fs::create_directory(d / "LINE.SPR");
       },
       {},
       {"  Error.", "  LINE.SPR not found."}},
      {"EGA", {}, {"--adapter", "EGA"}, {"  All files existed.", "  Error.", "  Only VGA or CGA."}},
      {"MDA", {}, {"--adapter", "MDA"}, {"  All files existed.", "  Error.", "  Only VGA or CGA."}},
      {"PGA", {}, {"--adapter", "PGA"}, {"  All files existed.", "  Error.", "  Only VGA or CGA."}},
      {"unknown adapter", {}, {"--adapter", ""}, {"  All files existed.", "  Error.", "  Only VGA or CGA."}},
      {"no mouse driver",
       {},
       {"--no-mouse"},
       {"  All files existed.", "  Graphic card is OK.", "  Error.", "  Mouse driver not installed."}},
      {"CGA passes, then no mouse driver",
       {},
       {"--adapter", "CGA", "--no-mouse"},
       {"  All files existed.", "  Graphic card is OK.", "  Error.", "  Mouse driver not installed."}},
  };
}

// The real program: the text screen it prints at the end, and its exit status.
TEST(StartupChecksRun, AFailedStartLeavesItsMessageOnTheTextScreenAndExitsWithStatusOne) {
  for (const auto& c : FailureCases()) {
    test::TempDir tmp;
    const fs::path data = tmp.path() / "data";
    MakeDataFolder(data, c.change);
    const test::RunResult r = test::RunHeadless(data, "", c.args);
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
    std::string expected = Trimmed(kTitleBar) + "\n\n";
    for (const auto& row : c.rows) expected += row + "\n";
    EXPECT_EQ(r.out, expected) << c.what;
    EXPECT_EQ(test::TraceEvents(r.err, "begin"), std::vector<std::string>{"StartupChecks"}) << c.what;
    EXPECT_TRUE(test::TraceEvents(r.err, "end").empty()) << c.what;
  }
}

TEST(StartupChecksRun, ACompleteFolderPassesIntoTheNextStep) {
  test::TempDir tmp;
  const fs::path data = tmp.path() / "data";
  MakeDataFolder(data, [](const fs::path& dir) {  // and the fonts, which the next step looks for
    test::WriteFile(dir / "HANGUL.FNT", "");
    test::WriteFile(dir / "ENGLISH.FNT", "");
  });
  const test::RunResult r = test::RunHeadless(data, "");
  const auto ended = test::TraceEvents(r.err, "end");
  ASSERT_FALSE(ended.empty()) << r.err;
  EXPECT_EQ(ended.front(), "StartupChecks");
  EXPECT_EQ(r.out.find("Error."), std::string::npos);
}

}  // namespace
}  // namespace ri3
