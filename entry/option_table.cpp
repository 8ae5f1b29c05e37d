#include "entry/option_table.hpp"

#include <charconv>
#include <sstream>

namespace ri3 {

namespace {

// A text laid out from `column` on: each of its lines starts a line of its own, and a word that would run
// past `width` (in a terminal's columns: a Hangul syllable takes two) starts the next.
std::string InColumn(const std::string& help, std::size_t column, std::size_t width) {
  const std::string indent = "\n" + std::string(column, ' ');
  std::string text;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!text.empty()) text += indent;
    std::size_t at = column;  // where the line ends so far
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      const std::size_t columns = TerminalColumns(word);
      if (at > column && at + 1 + columns > width) {
        text += indent;
        at = column;
      }
      if (at > column) {
        text += ' ';
        ++at;
      }
      text += word;
      at += columns;
    }
  }
  return text;
}

// The whole number `text` is, when it is one from low to high.
bool WholeIn(std::string_view text, int low, int high, int& n) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size() && n >= low && n <= high;
}

}  // namespace

std::string OptionNamed(std::string_view name, std::string_view value) {
  if (name.empty()) return std::string(value);
  return value.empty() ? std::string(name) : std::string(name) + " " + std::string(value);
}

std::string FormatUsage(std::string_view program, std::span<const OptionText> rows, std::string_view about,
                        std::string_view notes, std::string_view usage) {
  constexpr std::size_t kWidth = 100, kColumn = 20;
  const std::string lead = std::string(usage) + " " + std::string(program) + " ",
                    indent(TerminalColumns(lead), ' ');
  std::string text = lead, line = lead;
  for (const OptionText& row : rows) {
    const std::string item = "[" + OptionNamed(row.name, row.value) + "]";
    if (line.size() > lead.size() && TerminalColumns(line) + 1 + item.size() > kWidth) {
      text += "\n" + indent;
      line = lead;  // as long as the lead, for the next line's measure
    } else if (line.size() > lead.size()) {
      text += ' ';
      line += ' ';
    }
    text += item;
    line += item;
  }
  text += "\n\n" + InColumn(std::string(about), 0, kWidth) + "\n\n";
  for (const OptionText& row : rows) {
    std::string named = "  " + OptionNamed(row.name, row.value);
    if (named.size() + 2 > kColumn) {
      text += named + "\n" + std::string(kColumn, ' ');  // too long for the column: the words below it
    } else {
      named.resize(kColumn, ' ');
      text += named;
    }
    text += InColumn(row.help, kColumn, kWidth) + '\n';
  }
  if (!notes.empty()) text += "\n" + std::string(notes);
  return text;
}

std::filesystem::path PathValue(std::string_view option, std::string_view kind, const std::string& value) {
  if (value.empty()) throw UsageError(Tr("{1} wants {2}, not ''", {option, Tr(kind)}));
  return value;
}

int ParseWhole(const std::string& option, const std::string& value, int low, int high) {
  int n = 0;
  if (!WholeIn(value, low, high, n))
    throw UsageError(Tr("{1} wants a whole number from {2} to {3}, not '{4}'",
                        {option, std::to_string(low), std::to_string(high), value}));
  return n;
}

std::vector<int> ParseWholeList(const std::string& option, const std::string& value, std::span<const int> low,
                                std::span<const int> high) {
  const auto listed = [](std::span<const int> numbers) {
    std::string text;
    for (const int n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
    return text;
  };
  std::vector<int> numbers;
  std::string_view rest = value;
  bool fits = true;
  while (fits) {
    const std::size_t comma = rest.find(',');
    int n = 0;
    const std::size_t k = numbers.size();
    fits = k < low.size() && WholeIn(rest.substr(0, comma), low[k], high[k], n);
    numbers.push_back(n);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (!fits || numbers.size() != low.size())
    throw UsageError(Tr("{1} wants {2} whole numbers apart by commas, from {3} to {4}, not '{5}'",
                        {option, std::to_string(low.size()), listed(low), listed(high), value}));
  return numbers;
}

}  // namespace ri3
