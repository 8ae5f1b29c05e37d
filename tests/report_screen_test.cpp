#include "app/report_screen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/display.hpp"

namespace ri3 {
namespace {

using Rows = std::vector<std::string>;

struct RowsCase {
  const char* what;
  std::string line;
  // Counted in characters shown, not bytes: a three-byte UTF-8 character takes one column, as a
  // single question mark.
  std::size_t width;
  Rows expected;
};

TEST(ReportScreen, BreaksTheLineAtBlanksIntoWholeRows) {
  const RowsCase cases[] = {
      {"fits one row", "ri3plus: File not found: LOGO.SPR", 78, {"ri3plus: File not found: LOGO.SPR"}},
      {"exactly the width", "abcd efgh", 9, {"abcd efgh"}},
      {"a blank just after the width", "abcd efgh ij", 9, {"abcd efgh", "ij"}},
      {"a word that would cross the edge", "abcd efgh ij", 8, {"abcd", "efgh ij"}},
      {"several blanks at a break", "abcd    efgh", 6, {"abcd", "efgh"}},
      {"blanks before and after", "  abcd  ", 10, {"abcd"}},
      {"a word longer than a row",
       "see /a/very/long/path here",
       8,
       {"see", "/a/very/", "long/pat", "h here"}},
      {"nothing", "", 10, {}},
      {"only blanks", "   ", 10, {}},
      {"UTF-8: one character each", "/home/ana/\xEC\x82\xAC\xEC\xA7\x84 ok", 20, {"/home/ana/?? ok"}},
      {"a stray continuation byte", "a\x80z", 10, {"a?z"}},
      {"control characters", "a\tb\nc\x7F", 10, {"a b?c?"}},
  };
  // An overlong word is cut at the width and its tail shares a row with what follows: at width 8,
  // "long/path here" gives "long/pat" and "h here".
  for (const RowsCase& c : cases) EXPECT_EQ(ReportRows(c.line, c.width), c.expected) << c.what;
}

std::string RowText(const Display& d, int row) {
  std::string text;
  for (int column = 1; column <= kTextColumns; ++column)
    text += static_cast<char>(d.Cell(row, column).character);
  // On a blank row the search returns npos, and adding 1 wraps it to 0, so the result is an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ReportScreen, ShowsTheReportAsAStartUpStopIsShown) {
  auto display = std::make_unique<Display>();
  display->EnterGraphicsMode();
  display->SetPixel(5, 5, 9);
  const std::string line =
      "ri3plus: Bad data file: LOGO.SPR: its length field says 38400 bytes, the file holds 10 after its "
      "header "
      "(the file is damaged or not a picture of this game)";
  ShowReportOnTextScreen(*display, line);
  EXPECT_EQ(display->mode(), DisplayMode::Text);
  EXPECT_EQ(RowText(*display, 1), std::string(30, ' ') + "\"MIRAVELLO 3 plus\"");
  EXPECT_EQ(display->Cell(1, 80).colour, display->Cell(1, 1).colour)
      << "the title row is blue from edge to edge";
  EXPECT_EQ(RowText(*display, 2), "");
  // Rows of 78 columns from column 3, every word whole, the words those of the line.
  EXPECT_EQ(RowText(*display, 3),
            "  ri3plus: Bad data file: LOGO.SPR: its length field says 38400 bytes, the file");
  // Row 3 holds 77 characters of the report; "holds" would bring it to 83, past 78, so it starts
  // this row.
  EXPECT_EQ(RowText(*display, 4),
            "  holds 10 after its header (the file is damaged or not a picture of this game)");
  EXPECT_EQ(RowText(*display, 5), "");
  EXPECT_NE(display->Cell(3, 3).colour, display->Cell(1, 3).colour);
}

TEST(ReportScreen, AReportLongerThanTheScreenEndsInAnEllipsisAndKeepsTheTitle) {
  auto display = std::make_unique<Display>();
  std::string line;
  // Words of 65 or 66 characters: one to a row.
  for (int i = 0; i < 40; ++i) line += "row" + std::to_string(i) + std::string(62, 'x') + " ";
  ShowReportOnTextScreen(*display, line);
  EXPECT_NE(RowText(*display, 1).find("MIRAVELLO 3 plus"), std::string::npos);
  EXPECT_EQ(RowText(*display, 3).substr(2, 4), "row0");
  // The report has rows 3 to 24, which is 22 rows, so the last word shown is number 21, counting
  // from 0.
  EXPECT_EQ(RowText(*display, 24).substr(2, 5), "row21");
  // The word is 67 characters, so the three dots still fit within the 78 columns.
  EXPECT_EQ(RowText(*display, 24), "  row21" + std::string(62, 'x') + "...");
  EXPECT_EQ(RowText(*display, 25), "");
}

// Ordinary words fill their rows to the edge: the last row shown still ends in "..." within the screen's
// width, and nothing scrolls the title away.
TEST(ReportScreen, AReportOfOrdinaryWordsLongerThanTheScreenEndsInAnEllipsisAndKeepsTheTitle) {
  auto display = std::make_unique<Display>();
  std::string line = "ri3plus: Bad data file: LOGO.SPR:";
  for (int i = 0; i < 200; ++i) line += " the file is damaged or not a picture of this game, or it was cut short";
  const Rows rows = ReportRows(line, kTextColumns - 2);
  ASSERT_GT(rows.size(), 22u);
  ShowReportOnTextScreen(*display, line);
  EXPECT_EQ(RowText(*display, 1), std::string(30, ' ') + "\"MIRAVELLO 3 plus\"");
  EXPECT_EQ(RowText(*display, 2), "");
  for (int row = 3; row < 24; ++row) EXPECT_EQ(RowText(*display, row), "  " + rows[row - 3]) << "row " << row;
  const std::string last = RowText(*display, 24);
  EXPECT_GE(rows[21].size(), 76u) << "the row the ellipsis ends must be one that fills the screen";
  EXPECT_EQ(last.size(), 80u) << last;
  EXPECT_TRUE(last.ends_with("...")) << last;
  EXPECT_EQ(("  " + rows[21]).rfind(last.substr(0, last.size() - 3), 0), 0u) << "the row's words, cut";
  EXPECT_EQ(RowText(*display, 25), "");
}

}  // namespace
}  // namespace ri3
