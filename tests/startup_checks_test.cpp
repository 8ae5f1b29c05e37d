#include "app/startup_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "scenes/farewell.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"
#include "text/fonts.hpp"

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

std::string Upper(std::string_view name) {
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The data set the build makes from assets/manifest.txt, against the checks: each of its files but the fonts
// (which the font step looks for) is one the checks test, and each one missing stops them at its name, which
// the checks spell as they list it and which is the file's name but for letter case.
TEST(StartupFiles, EachFileOfTheDataSetMissingStopsTheChecksAtItsName) {
  std::vector<std::string> dataSet;
  for (const auto& entry : fs::directory_iterator(RI3_DATA_DIR))
    if (entry.path().extension() != ".FNT") dataSet.push_back(entry.path().filename().string());
  std::sort(dataSet.begin(), dataSet.end());
  ASSERT_EQ(dataSet.size(), kRequiredFiles.size());
  std::set<std::string> stops;
  for (const std::string& file : dataSet) {
    test::TestGame g;
    g.game->display.EnterTextMode();
    for (const std::string& other : dataSet)
      if (other != file) test::WriteFile(g.game->folders.data / other, "");
    std::string missing;
    EXPECT_FALSE(CheckRequiredFiles(*g, kRequiredFiles, &missing)) << file;
    EXPECT_EQ(Upper(missing), Upper(file));
    EXPECT_EQ(Trimmed(Row(g.game->display, 4)), "  " + missing + " not found.");
    stops.insert(Upper(missing));
  }
  EXPECT_EQ(stops.size(), dataSet.size());
}

TEST(StartupFiles, NamesAreTestedInTheOrderListedAndTheFirstMissingStops) {
  test::TestGame g;
  g.game->display.EnterTextMode();
  test::WriteFile(g.game->folders.data / "B.SPR", "");
  const std::string_view names[] = {"B.SPR", "C.SPR", "A.SPR"};  // C and A are both missing
  std::string missing;
  EXPECT_FALSE(CheckRequiredFiles(*g, names, &missing));
  EXPECT_EQ(missing, "C.SPR");
}

// A whole text screen, 25 rows of 80 cells: what a test expects, written the way the program writes it.
struct TextScreen {
  std::array<TextCell, kTextColumns * kTextRows> cells{};
  void Put(int row, int column, std::string_view text, std::uint8_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i)
      cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1) + i] =
          TextCell{static_cast<std::uint8_t>(text[i]), colour};
  }
  static TextScreen Of(const Display& d) {
    TextScreen s;
    for (int row = 1; row <= kTextRows; ++row)
      for (int column = 1; column <= kTextColumns; ++column)
        s.cells[static_cast<std::size_t>((row - 1) * kTextColumns + column - 1)] = d.Cell(row, column);
    return s;
  }
};

// Every cell that differs, as "row,column: 'c'/colour instead of 'c'/colour", at most ten.
std::string Differences(const TextScreen& got, const TextScreen& want) {
  std::string out;
  int shown = 0;
  for (std::size_t i = 0; i < got.cells.size() && shown < 10; ++i) {
    if (got.cells[i] == want.cells[i]) continue;
    char line[96];
    std::snprintf(line, sizeof line, "%zu,%zu: '%c'/%02X instead of '%c'/%02X\n", i / 80 + 1, i % 80 + 1,
                  got.cells[i].character, got.cells[i].colour, want.cells[i].character, want.cells[i].colour);
    out += line;
    ++shown;
  }
  return out;
}

constexpr std::uint8_t kBar = 0x1F, kGrey = 0x07, kOld = 0x2E;
const std::string kQuotedTitleBar = std::string(30, ' ') + "\"MIRAVELLO 3 plus\"" + std::string(32, ' ');

// The screen a run starts from: rows 1..24 full of an old listing (79 letters in yellow on green), the cursor
// at the top, so the 25 empty lines scroll the screen up by only one row and the old text stays behind
// everything the checks print.
void DrawOldListing(Display& d) {
  d.SetTextColours(14, 2);
  for (int row = 1; row <= 24; ++row) {
    d.LocateCursor(row, 1);
    d.PrintLine(std::string(79, static_cast<char>('a' + row % 26)));
  }
  d.SetTextColours(7, 0);
  d.LocateCursor(1, 1);
}

// The old listing after one row of scrolling, under the title bar.
TextScreen OldListingScrolledOnce() {
  TextScreen s;
  s.cells.fill(TextCell{' ', kGrey});
  for (int row = 1; row <= 23; ++row)
    s.Put(row, 1, std::string(79, static_cast<char>('a' + (row + 1) % 26)), kOld);
  s.Put(1, 1, kQuotedTitleBar, kBar);
  return s;
}

TEST_F(StartupChecks, EveryStopLeavesItsWholeScreen) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> change;
    std::string adapter;
    bool mouse;
    // On top of the scrolled listing. Each "Found NAME" line on row 3 lies wholly under the longer line
    // written over it last.
    std::function<void(TextScreen&)> expect;
  };
  const Case cases[] = {
      {"a data file missing", [](const fs::path& d) { fs::remove(d / "BOARD2X.SPR"); }, "VGA", true,
       [](TextScreen& s) {
         s.Put(3, 3, "Error." + std::string(20, ' '), kGrey);
         s.Put(4, 3, "BOARD2X.SPR not found.", kGrey);
       }},
      {"an adapter that is neither VGA nor CGA",
       {},
       "EGA",
       true,
       [](TextScreen& s) {
         s.Put(3, 3, "All files existed.", kGrey);
         s.Put(4, 3, "Error." + std::string(10, ' '), kGrey);
         s.Put(5, 3, "Only VGA or CGA.", kGrey);
       }},
      {"no mouse driver",
       {},
       "CGA",
       false,
       [](TextScreen& s) {
         s.Put(3, 3, "All files existed.", kGrey);
         s.Put(4, 3, "Graphic card is OK.", kGrey);
         s.Put(5, 3, "Error.", kGrey);
         s.Put(6, 3, "Mouse driver not installed.", kGrey);
       }},
  };
  for (const Case& c : cases) {
    test::TestGame g;
    g.game->display.EnterTextMode();
    DrawOldListing(g.game->display);
    g.host.config().adapter = c.adapter;
    g.host.config().mousePresent = c.mouse;
    MakeDataFolder(g.game->folders.data, c.change);
    EXPECT_THROW(RunStartupChecks(*g), StartupStop) << c.what;
    TextScreen want = OldListingScrolledOnce();
    c.expect(want);
    const TextScreen got = TextScreen::Of(g.game->display);
    EXPECT_EQ(got.cells, want.cells) << c.what << "\n" << Differences(got, want);
  }
}

TEST(TextScreens, TheFontStopAndTheFarewellShowTheirWholeScreen) {
  {
    test::TestGame g;  // no font files in its folder
    g.game->display.EnterTextMode();
    DrawOldListing(g.game->display);
    EXPECT_THROW(LoadFonts(*g, "HANGUL.FNT", "ENGLISH.FNT"), StartupStop);
    TextScreen want;
    want.cells.fill(TextCell{' ', kGrey});
    want.Put(1, 1, std::string(32, ' ') + "MIRAVELLO 3 plus" + std::string(32, ' '), kBar);  // no quotes here
    want.Put(3, 2, "Error.", kGrey);
    want.Put(4, 2, "Font file not found.", kGrey);
    const TextScreen got = TextScreen::Of(g.game->display);
    EXPECT_EQ(got.cells, want.cells) << "font stop\n" << Differences(got, want);
  }
  {
    test::TestGame g;
    RunFarewellScene(*g);
    TextScreen want;
    want.cells.fill(TextCell{' ', kGrey});
    want.Put(1, 1, kQuotedTitleBar, kBar);
    want.Put(3, 3, "Thank you for using 'RI3+'.", kGrey);
    want.Put(4, 3, "Programed by Seo Ha-neul.", kGrey);  // the programmer of this version
    want.Put(5, 3, "Qolmaven", kGrey);
    const TextScreen got = TextScreen::Of(g.game->display);
    EXPECT_EQ(got.cells, want.cells) << "farewell\n" << Differences(got, want);
  }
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
