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
std::string Named(const OptionSpec& spec) {
  return spec.value.empty() ? std::string(spec.name) : std::string(spec.name) + " " + std::string(spec.value);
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
  for (const OptionSpec& spec : OptionTable()) {
    EXPECT_TRUE(spec.name.starts_with("--")) << spec.name;
    EXPECT_FALSE(spec.help.empty()) << spec.name;
    EXPECT_NE(spec.apply, nullptr) << spec.name;
    for (const std::string& seen : names) EXPECT_NE(seen, spec.name) << "twice";
    names.emplace_back(spec.name);
    // An option with a value wants it; one without takes none and so leaves the next argument alone.
    if (spec.value.empty()) {
      EXPECT_THROW(ParseOptions({std::string(spec.name), "stray"}), UsageError) << spec.name;
    } else {
      EXPECT_THROW(ParseOptions({std::string(spec.name)}), UsageError) << spec.name;
    }
  }
}

TEST(OptionsTable, HelpNamesEveryOptionInTheSynopsisAndDescribesEachOnALineOfItsOwn) {
  const std::string usage = UsageText();
  const std::string synopsis = usage.substr(0, usage.find("\n\n"));
  std::vector<std::string> expected;
  for (const OptionSpec& spec : OptionTable()) expected.push_back(Named(spec));
  EXPECT_EQ(Bracketed(synopsis), expected);
  // Its words beside it, or in the same column on the next line when the name is too long for the column.
  for (const OptionSpec& spec : OptionTable()) {
    const std::string line = "\n  " + Named(spec);
    EXPECT_TRUE(usage.find(line + "  ") != std::string::npos ||
                usage.find(line + "\n" + std::string(20, ' ') + std::string(spec.help.substr(0, 8))) !=
                    std::string::npos)
        << spec.name;
  }
  // The --shot-at value as the README and the manual page write it.
  EXPECT_NE(synopsis.find("[--shot-at S=NAME.png]"), std::string::npos);
}

TEST(OptionsTable, TheReadmesSynopsisAndOptionListAgreeWithTheTable) {
  const std::string readme = ReadSource("README.md");
  const std::string section = Between(readme, "## Command line\n", "\n- ");
  ASSERT_FALSE(section.empty()) << "no synopsis under '## Command line' in README.md";
  std::vector<std::string> expected;
  for (const OptionSpec& spec : OptionTable()) expected.push_back(Named(spec));
  EXPECT_EQ(Bracketed(section), expected);
  // Each option of a run is described in the list below it, with its value as the synopsis gives it.
  const std::string list = Between(readme, "## Command line\n", "\nExit status:");
  for (const OptionSpec& spec : OptionTable()) {
    if (spec.alone) continue;
    EXPECT_NE(list.find("`" + Named(spec) + "`"), std::string::npos) << spec.name;
  }
}

TEST(OptionsTable, TheManualPagesSynopsisAndOptionsAgreeWithTheTable) {
  const std::string page = ReadSource("assets/install/ri3plus.6.scd.in");
  const std::string synopsis = Plain(Between(page, "# SYNOPSIS\n", "# DESCRIPTION"));
  ASSERT_FALSE(synopsis.empty()) << "no SYNOPSIS in the manual page";
  // A run's options in brackets; those that show something and end the program on a line of their own.
  std::vector<std::string> run, alone;
  for (const OptionSpec& spec : OptionTable()) (spec.alone ? alone : run).push_back(Named(spec));
  EXPECT_EQ(Bracketed(synopsis), run);
  std::string aloneLine = "ri3plus";
  for (std::size_t i = 0; i < alone.size(); ++i) aloneLine += (i == 0 ? " " : " | ") + alone[i];
  EXPECT_NE(synopsis.find("\n" + aloneLine + "\n"), std::string::npos) << aloneLine;
  // Each option has an entry of its own under OPTIONS.
  const std::string options = Plain(Between(page, "# OPTIONS\n", "# FILES"));
  for (const OptionSpec& spec : OptionTable())
    EXPECT_NE(options.find("\n" + Named(spec) + "\n"), std::string::npos) << spec.name;
}

}  // namespace
}  // namespace ri3::test
