#pragma once
// An error report on the text screen, for the player who has no terminal to read it on (a launch from the
// desktop's menu, the page): laid out as a start-up stop is, the title line on row 1 and the report from row
// 3, column 3.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/display.hpp"

namespace ri3 {

// The first row the report is printed on, and the column every row begins at.
inline constexpr int kReportRow = 3;
inline constexpr int kReportColumn = 3;

// `line` in rows of at most `width` characters, broken at blanks (a word longer than a row is broken where
// the row ends); blanks at a break are dropped. Text the screen cannot show, a character beyond ASCII
// (UTF-8 in a path) or a control character, is one '?' each.
std::vector<std::string> ReportRows(std::string_view line, std::size_t width);

// Switches `display` to the text screen and shows `line` there: the title line, then the rows of the report
// (as many as the screen holds below the title; the last one shown ends in "..." when some are left out).
void ShowReportOnTextScreen(Display& display, std::string_view line);

}  // namespace ri3
