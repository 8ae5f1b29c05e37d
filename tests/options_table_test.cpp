// The options are declared once (entry/options.cpp's table): the parser and --help are made from it, and
// the manual page's and the README's synopses and option lists must name the same options with the same
// values, in the same order.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "entry/options.hpp"

namespace ri3::test {
namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(RI3_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "--data DIR" as the synopses write an option.
std::string Named(const OptionRow& row) {
  return row.value.empty() ? std::string(row.name) : std::string(row.name) + " " + std::string(row.value);
}

std::vector<std::string> Bracketed(const std::string& text) {
  std::vector<std::string> items;
  static const std::regex kItem(R"(\[([^\]]*)\])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kItem); it != std::sregex_iterator(); ++it)
    items.push_back((*it)[1]);
  return items;
}

// The manual page's markup taken off: *bold*, _underlined_ and the escaped bracket at a line's start.
std::string Plain(std::string text) {
  std::erase_if(text, [](char c) { return c == '*' || c == '_' || c == '\\'; });
  return text;
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const auto begin = text.find(from);
  const auto end = text.find(to, begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return text.substr(begin + from.size(), end - begin - from.size());
}

TEST(OptionsTable, EveryOptionHasANameAValueOrNoneAndAHelpTextAndParses) {
  std::vector<std::string> names;
  for (const OptionRow& row : OptionTable()) {
    EXPECT_TRUE(row.name.starts_with("--")) << row.name;
    EXPECT_FALSE(row.help.empty()) << row.name;
    EXPECT_NE(row.apply, nullptr) << row.name;
    for (const std::string& seen : names) EXPECT_NE(seen, row.name) << "twice";
    names.emplace_back(row.name);
    // An option with a value wants it; one without takes none and so leaves the next argument alone.
    if (row.value.empty()) {
      EXPECT_THROW(ParseOptions({std::string(row.name), "stray"}), UsageError) << row.name;
    } else {
      EXPECT_THROW(ParseOptions({std::string(row.name)}), UsageError) << row.name;
    }
  }
}

TEST(OptionsTable, HelpNamesEveryOptionInTheSynopsisAndDescribesEachOnALineOfItsOwn) {
  const std::string usage = UsageText();
  const std::string synopsis = usage.substr(0, usage.find("\n\n"));
  std::vector<std::string> expected;
  for (const OptionRow& row : OptionTable()) expected.push_back(Named(row));
  EXPECT_EQ(Bracketed(synopsis), expected);
  // Its words beside it, or in the same column on the next line when the name is too long for the column.
  for (const OptionRow& row : OptionTable()) {
    const std::string line = "\n  " + Named(row);
    EXPECT_TRUE(usage.find(line + "  ") != std::string::npos ||
                usage.find(line + "\n" + std::string(20, ' ') + std::string(row.help.substr(0, 8))) !=
                    std::string::npos)
        << row.name;
  }
  // The --shot-at value as the README and the manual page write it.
  EXPECT_NE(synopsis.find("[--shot-at S=NAME.png]"), std::string::npos);
}

// Every line of an option's words stands in the help column: the first beside its name (or under it, when
// the name is too long), each of the others below it; no other line is in the list.
TEST(OptionsTable, EveryLineOfAnOptionsWordsStandsInTheHelpColumn) {
  const std::string usage = UsageText();
  const std::string column(20, ' ');
  for (const OptionRow& row : OptionTable()) {
    std::string words(row.help);
    const std::string first = words.substr(0, words.find('\n'));
    const std::string named = "  " + Named(row);
    std::string lines = named.size() + 2 > column.size() ? named + "\n" + column + first
                                                         : named + column.substr(named.size()) + first;
    for (std::size_t at = words.find('\n'); at != std::string::npos; at = words.find('\n', at + 1))
      lines += "\n" + column + words.substr(at + 1, words.find('\n', at + 1) - at - 1);
    EXPECT_NE(usage.find("\n" + lines + "\n"), std::string::npos) << row.name << ", as:\n" << lines;
  }
  // The list: the paragraph after the synopsis and the line under it.
  const std::size_t begin = usage.find("\n\n", usage.find("\n\n") + 2) + 2;
  std::istringstream list(usage.substr(begin, usage.find("\n\n", begin) - begin));
  int options = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.starts_with("  --")) {
      ++options;
      continue;
    }
    EXPECT_TRUE(line.starts_with(column) && line.size() > column.size() && line[column.size()] != ' ')
        << "'" << line << "'";
  }
  EXPECT_EQ(options, static_cast<int>(OptionTable().size()));
}

TEST(OptionsTable, TheReadmesSynopsisAndOptionListAgreeWithTheTable) {
  const std::string readme = ReadSource("README.md");
  const std::string section = Between(readme, "## Command line\n", "\n- ");
  ASSERT_FALSE(section.empty()) << "no synopsis under '## Command line' in README.md";
  std::vector<std::string> expected;
  for (const OptionRow& row : OptionTable()) expected.push_back(Named(row));
  EXPECT_EQ(Bracketed(section), expected);
  // Each option of a run is described in the list below it, with its value as the synopsis gives it.
  const std::string list = Between(readme, "## Command line\n", "\nExit status:");
  for (const OptionRow& row : OptionTable()) {
    if (row.alone) continue;
    EXPECT_NE(list.find("`" + Named(row) + "`"), std::string::npos) << row.name;
  }
}

TEST(OptionsTable, TheManualPagesSynopsisAndOptionsAgreeWithTheTable) {
  const std::string page = ReadSource("assets/install/ri3plus.6.scd.in");
  const std::string synopsis = Plain(Between(page, "# SYNOPSIS\n", "# DESCRIPTION"));
  ASSERT_FALSE(synopsis.empty()) << "no SYNOPSIS in the manual page";
  // A run's options in brackets; those that show something and end the program on a line of their own.
  std::vector<std::string> run, alone;
  for (const OptionRow& row : OptionTable()) (row.alone ? alone : run).push_back(Named(row));
  EXPECT_EQ(Bracketed(synopsis), run);
  std::string aloneLine = "ri3plus";
  for (std::size_t i = 0; i < alone.size(); ++i) aloneLine += (i == 0 ? " " : " | ") + alone[i];
  EXPECT_NE(synopsis.find("\n" + aloneLine + "\n"), std::string::npos) << aloneLine;
  // Each option has an entry of its own under OPTIONS.
  const std::string options = Plain(Between(page, "# OPTIONS\n", "# FILES"));
  for (const OptionRow& row : OptionTable())
    EXPECT_NE(options.find("\n" + Named(row) + "\n"), std::string::npos) << row.name;
}

}  // namespace
}  // namespace ri3::test
