// The options are declared once (entry/options.cpp's table): the parser and --help are made from it, and
// the manual page's and the README's synopses and option lists must name the same options with the same
// values, in the same order, and the manual page's entries open with the help texts. So are the animations'
// formats (record/animation_formats.cpp's table), which --help, the README and the manual page list in its
// order.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "entry/options.hpp"
#include "record/animation_formats.hpp"
#include "tests/support/catalogues.hpp"

namespace ri3::test {
namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(RI3_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// "--data DIR" as the synopses write an option.
std::string Named(const OptionRow<Options>& row) {
  return row.value.empty() ? std::string(row.name) : std::string(row.name) + " " + std::string(row.value);
}

std::vector<std::string> Bracketed(const std::string& text) {
  std::vector<std::string> items;
  static const std::regex kItem(R"(\[([^\]]*)\])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kItem); it != std::sregex_iterator(); ++it)
    items.push_back((*it)[1]);
  return items;
}

// The manual page's markup taken off as scdoc reads it: *bold*, _underlined_ (an underscore within a word, as
// in XDG_DATA_HOME, or after a '+', is a letter) and an escaped character (the bracket at a line's start).
std::string Plain(const std::string& text) {
  const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  std::string plain;
  bool underlined = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i], before = i > 0 ? text[i - 1] : ' ',
               after = i + 1 < text.size() ? text[i + 1] : ' ';
    if (c == '\\' && i + 1 < text.size()) {
      plain += text[++i];
    } else if (c == '_' && before != '+' && (!alnum(before) || (underlined && !alnum(after)))) {
      underlined = !underlined;
    } else if (c != '*') {
      plain += c;
    }
  }
  return plain;
}

// Every run of blanks (a line's end and the next line's indent among them) as one space.
std::string Words(const std::string& text) {
  static const std::regex kBlanks(R"(\s+)");
  return std::regex_replace(text, kBlanks, " ");
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const auto begin = text.find(from);
  const auto end = text.find(to, begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return text.substr(begin + from.size(), end - begin - from.size());
}

TEST(OptionsTable, EveryOptionHasANameAValueOrNoneAndAHelpTextAndParses) {
  std::vector<std::string> names;
  for (const OptionRow<Options>& row : OptionTable()) {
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

// --help in English and in Korean: the layout holds in either.
struct Language {
  const char* name;
  Catalogue texts;
};
std::vector<Language> Languages() {
  return {{"English", Catalogue()}, {"Korean", KoreanCatalogue()}};
}

TEST(OptionsTable, HelpNamesEveryOptionInTheSynopsisAndDescribesEachOnALineOfItsOwn) {
  for (const auto& [language, texts] : Languages()) {
    SCOPED_TRACE(language);
    const std::string usage = UsageText(texts);
    const std::string synopsis = usage.substr(0, usage.find("\n\n"));
    std::vector<std::string> expected;
    for (const OptionRow<Options>& row : OptionTable()) expected.push_back(Named(row));
    EXPECT_EQ(Bracketed(synopsis), expected);
    // Its words beside it, or in the same column on the next line when the name is too long for the column.
    for (const OptionRow<Options>& row : OptionTable()) {
      const std::string line = "\n  " + Named(row);
      EXPECT_TRUE(usage.find(line + "  ") != std::string::npos ||
                  usage.find(line + "\n" + std::string(20, ' ') + OptionHelp(row, texts).substr(0, 8)) !=
                      std::string::npos)
          << row.name;
    }
    // The --shot-at value as the README and the manual page write it.
    EXPECT_NE(synopsis.find("[--shot-at S=NAME.png]"), std::string::npos);
  }
}

TEST(OptionsTable, HelpKeepsToAHundredColumnsAndLosesNoWordOfAnOptionsText) {
  for (const auto& [language, texts] : Languages()) {
    SCOPED_TRACE(language);
    const std::string usage = UsageText(texts);
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(TerminalColumns(line), 100u) << line;
    const std::string words = Words(usage);
    for (const OptionRow<Options>& row : OptionTable())
      EXPECT_NE(words.find(Words(OptionHelp(row, texts))), std::string::npos) << row.name;
  }
  // In English each line's bytes are its columns.
  std::istringstream lines(UsageText(Catalogue()));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
}

// Every line of an option's words stands in the help column: the first beside its name (or under it, when
// the name is too long), each of the others below it; no other line is in the list.
TEST(OptionsTable, EveryLineOfAnOptionsWordsStandsInTheHelpColumn) {
  for (const auto& [language, texts] : Languages()) {
    SCOPED_TRACE(language);
    const std::string usage = UsageText(texts);
    const std::string column(20, ' ');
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
}

TEST(OptionsTable, TheReadmesSynopsisAndOptionListAgreeWithTheTable) {
  const std::string readme = ReadSource("README.md");
  const std::string section = Between(readme, "## Command line\n", "\n- ");
  ASSERT_FALSE(section.empty()) << "no synopsis under '## Command line' in README.md";
  std::vector<std::string> expected;
  for (const OptionRow<Options>& row : OptionTable()) expected.push_back(Named(row));
  EXPECT_EQ(Bracketed(section), expected);
  // Each option of a run is described in the list below it, with its value as the synopsis gives it.
  const std::string list = Between(readme, "## Command line\n", "\nExit status:");
  for (const OptionRow<Options>& row : OptionTable()) {
    if (row.alone) continue;
    EXPECT_NE(list.find("`" + Named(row) + "`"), std::string::npos) << row.name;
  }
}

// The manual pages, English and Korean: the same synopsis and options under their own headings, each entry
// opening with that language's --help text.
struct ManualPage {
  const char* source;
  const char *synopsis, *description, *options, *files;  // the headings
  Catalogue texts;
  bool capitalised;  // a sentence begins with a capital letter
};
std::vector<ManualPage> ManualPages() {
  return {{"assets/install/ri3plus.6.scd.in", "# SYNOPSIS\n", "# DESCRIPTION", "# OPTIONS\n", "# FILES",
           Catalogue(), true},
          {"assets/install/ri3plus.ko.6.scd.in", "# 개요\n", "# 설명", "# 옵션\n", "# 파일",
           KoreanCatalogue(), false}};
}

TEST(OptionsTable, TheManualPagesSynopsisAndOptionsAgreeWithTheTable) {
  for (const ManualPage& manual : ManualPages()) {
    SCOPED_TRACE(manual.source);
    const std::string page = ReadSource(manual.source);
    const std::string synopsis = Plain(Between(page, manual.synopsis, manual.description));
    ASSERT_FALSE(synopsis.empty()) << "no SYNOPSIS in the manual page";
    // A run's options in brackets; those that show something and end the program on a line of their own.
    std::vector<std::string> run, alone;
    for (const OptionRow<Options>& row : OptionTable()) (row.alone ? alone : run).push_back(Named(row));
    EXPECT_EQ(Bracketed(synopsis), run);
    std::string aloneLine = "ri3plus";
    for (std::size_t i = 0; i < alone.size(); ++i) aloneLine += (i == 0 ? " " : " | ") + alone[i];
    EXPECT_NE(synopsis.find("\n" + aloneLine + "\n"), std::string::npos) << aloneLine;
    // Each option has an entry of its own under OPTIONS.
    const std::string options = Plain(Between(page, manual.options, manual.files));
    for (const OptionRow<Options>& row : OptionTable())
      EXPECT_NE(options.find("\n" + Named(row) + "\n"), std::string::npos) << row.name;
  }
}

// The manual page's description of the option named `named` ("--data DIR"), its lines joined, markup off.
std::string ManualEntry(const std::string& options, const std::string& named) {
  std::istringstream lines(options);
  std::string line, entry;
  bool in = false;
  while (std::getline(lines, line)) {
    if (!line.starts_with('\t')) {
      if (in) break;
      in = Plain(line) == named;
    } else if (in) {
      entry += (entry.empty() ? "" : " ") + line.substr(1);
    }
  }
  return Plain(entry);
}

// What comes before the first full stop that ends a sentence (followed by a blank or the end), with it.
std::string FirstSentence(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '.' && (i + 1 == text.size() || text[i + 1] == ' ')) return text.substr(0, i + 1);
  return text;
}

// The manual page opens each option's description with the option's --help text, as a sentence of its own:
// the same words, a capital first letter (in English) and a full stop; the page underlines what --help
// writes as <word>.
TEST(OptionsTable, EachOptionsHelpTextOpensItsEntryInTheManualPage) {
  for (const ManualPage& manual : ManualPages()) {
    SCOPED_TRACE(manual.source);
    const std::string options = Between(ReadSource(manual.source), manual.options, manual.files);
    ASSERT_FALSE(options.empty()) << "no OPTIONS in the manual page";
    for (const OptionRow<Options>& row : OptionTable()) {
      std::string help;
      for (const char c : OptionHelp(row, manual.texts))
        if (c != '<' && c != '>') help += c == '\n' ? ' ' : c;
      if (manual.capitalised) help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
      EXPECT_EQ(FirstSentence(ManualEntry(options, Named(row))), help + ".") << row.name;
    }
  }
}

// ".gif an animated GIF, .webp a lossless animated WebP" and ".gif or .webp", worked out here from the table
// on its own.
std::string FormatList() {
  std::string list;
  for (const AnimationFormat& format : AnimationFormats())
    list += (list.empty() ? "" : ", ") + std::string(format.extension) + " " + std::string(format.described);
  return list;
}
std::string ExtensionChoice() {
  const auto formats = AnimationFormats();
  std::string choice;
  for (std::size_t i = 0; i < formats.size(); ++i)
    choice += (i == 0 ? "" : i + 1 < formats.size() ? ", " : " or ") + std::string(formats[i].extension);
  return choice;
}

TEST(OptionsTable, HelpTheReadmeAndTheManualPageListTheAnimationFormatsOfTheTable) {
  ASSERT_GE(AnimationFormats().size(), 2u);
  // Each names every format with its extension, in the table's order, and nothing more: the list ends
  // there; and what --animation takes.
  const std::string listed = ": " + FormatList() + ";", taken = "ending in " + ExtensionChoice();
  const std::string help = Words(UsageText());
  EXPECT_NE(help.find(listed), std::string::npos) << help;
  EXPECT_NE(help.find(taken), std::string::npos) << help;
  std::string readme = Words(Between(ReadSource("README.md"), "## Command line\n", "\nExit status:"));
  std::erase(readme, '`');
  EXPECT_NE(readme.find(listed), std::string::npos) << "README.md: " << readme;
  EXPECT_NE(readme.find(taken), std::string::npos) << "README.md: " << readme;
  const std::string page =
      Words(Plain(Between(ReadSource("assets/install/ri3plus.6.scd.in"), "# OPTIONS\n", "# FILES")));
  EXPECT_NE(page.find(listed), std::string::npos) << "the manual page: " << page;
  EXPECT_NE(page.find(taken), std::string::npos) << "the manual page: " << page;
  // --animation refuses any other name, saying which it takes.
  try {
    ParseOptions({"--animation", "run.txt"});
    ADD_FAILURE() << "--animation took run.txt";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(taken + ", not 'run.txt'"), std::string::npos) << e.what();
  }
  for (const AnimationFormat& format : AnimationFormats())
    EXPECT_NO_THROW(ParseOptions({"--animation", "run" + std::string(format.extension)})) << format.name;
}

// The keys and the pad's parts that stand for the mouse are told of wherever the window's keys are: --help,
// the README's "How to play", the manual page, and the page's own words over its picture (its English text of
// them, web/texts.js's "how").
TEST(OptionsTable, HelpTheReadmeTheManualPageAndThePageTellTheKeysAndThePadThatStandForTheMouse) {
  const std::pair<const char*, std::string> texts[] = {
      {"--help", UsageText()},
      {"README.md", Plain(Between(ReadSource("README.md"), "## How to play\n", "\n## "))},
      {"the manual page",
       Plain(Between(ReadSource("assets/install/ri3plus.6.scd.in"), "English.", "# OPTIONS"))},
      {"the page", Between(ReadSource("web/texts.js"), "\n  how: ", "\n  loading: ")},
  };
  for (const auto& [where, text] : texts) {
    const std::string words = Words(text);
    for (const char* part : {"arrow keys", "Shift", "Enter", "Space", "Backspace", "stick", "d-pad",
                             "A clicks", "B right-clicks"})
      EXPECT_NE(words.find(part), std::string::npos) << where << " does not name " << part;
  }
}

}  // namespace
}  // namespace ri3::test
