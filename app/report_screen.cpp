#include "app/report_screen.hpp"

#include "core/game.hpp"

namespace ri3 {

namespace {

// One character of the screen for each character of the UTF-8 text.
std::string ShowableText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      // A lead byte and its continuation bytes, or a stray continuation byte: one character.
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      out += '?';
    } else if (byte < 0x20 || byte == 0x7F) {
      out += byte == '\t' ? ' ' : '?';
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> ReportRows(std::string_view line, std::size_t width) {
  std::vector<std::string> rows;
  if (width == 0) return rows;
  const std::string text = ShowableText(line);
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at >= text.size()) break;
    if (text.size() - at <= width) {
      std::string row = text.substr(at);
      while (row.back() == ' ') row.pop_back();
      rows.push_back(std::move(row));
      break;
    }
    // The last blank that leaves the row within the width; none: the word is cut at the width.
    std::size_t cut = text.rfind(' ', at + width);
    if (cut == std::string::npos || cut <= at) cut = at + width;
    std::string row = text.substr(at, cut - at);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(std::move(row));
    at = cut;
  }
  return rows;
}

void ShowReportOnTextScreen(Display& display, std::string_view line) {
  display.EnterTextMode();
  display.SetTextColours(15, 1);
  display.LocateCursor(1, 1);
  display.PrintLine(CentredTitleLine(kGameTitle));
  display.SetTextColours(7, 0);
  constexpr std::size_t kWidth = kTextColumns - (kReportColumn - 1);
  // The last row stays empty: printing on it would scroll the title away.
  constexpr std::size_t kRows = kTextRows - kReportRow;
  std::vector<std::string> rows = ReportRows(line, kWidth);
  if (rows.size() > kRows) {
    rows.resize(kRows);
    std::string& last = rows.back();
    last = last.substr(0, kWidth - 3) + "...";  // room for it, whatever the row's length
  }
  int row = kReportRow;
  for (const std::string& text : rows) {
    display.LocateCursor(row++, kReportColumn);
    display.PrintLine(text);
  }
}

}  // namespace ri3
