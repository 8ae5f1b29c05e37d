#pragma once
// A command line as one table of options: a program's parser, its synopsis and its --help are all made from
// its table, so that an option is one row. ri3plus's table is entry/options.cpp's; each tool has its own.

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "core/translations.hpp"

namespace ri3 {

// A command line that cannot be used; the program reports it with its usage text.
struct UsageError : RunEnd {
  explicit UsageError(const std::string& message) : RunEnd(kExitUsage, message) {}
};

// One option of a program whose command line sets a `Settings`.
template <class Settings>
struct OptionRow {
  std::string_view name;   // "--data"; empty for the operand, the one kind of argument that is no option
  std::string_view value;  // what its value is called ("DIR"); empty when it takes none
  std::string_view help;   // --help's text, wrapped in its column; each '\n' starts a line of its own (a
                           // text of ri3plus's own table is translated where --help shows it: TrLater)
  void (*apply)(Settings& settings, const std::string& value);  // throws UsageError on a bad value
  std::string_view alias = {};                                  // "-h"
  bool alone = false;  // shows something and ends the program: the manual page gives it a synopsis line
};

// The row of --help, -h, in every program's table; Settings has a `help` flag.
template <class Settings>
constexpr OptionRow<Settings> HelpOption() {
  return {"--help",
          "",
          TrLater("show a summary of the options and exit"),
          [](Settings& settings, const std::string&) { settings.help = true; },
          "-h",
          true};
}

// "--data DIR", "--headless", "FILE": a row as the synopsis and the help name it.
std::string OptionNamed(std::string_view name, std::string_view value);

// What the usage text shows of a row, whatever the program's settings.
struct OptionText {
  std::string_view name, value;
  std::string help;
};

// The synopsis ("usage: PROGRAM [--a X] [--b] ...", `lead` its first word) and `about`, then every row's
// name with its help text in a column beside it, then `notes` (when there are any) after a blank line; all
// but the notes wrapped at 100 terminal columns.
std::string FormatUsage(std::string_view program, std::span<const OptionText> rows, std::string_view about,
                        std::string_view notes, std::string_view lead = "usage:");

template <class Settings>
std::string UsageText(std::string_view program, std::span<const OptionRow<Settings>> table,
                      std::string_view about, std::string_view notes = {}) {
  std::vector<OptionText> rows;
  for (const OptionRow<Settings>& row : table) rows.push_back({row.name, row.value, std::string(row.help)});
  return FormatUsage(program, rows, about, notes);
}

// Applies args (argv[1..]) to settings by the table: an option's row takes the argument after it when it has
// a value; an argument that starts with no '-' goes to the operand's row. Throws UsageError on anything else.
template <class Settings>
void ApplyOptions(std::span<const OptionRow<Settings>> table, const std::vector<std::string>& args,
                  Settings& settings) {
  static const std::string kNone;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto row = std::find_if(table.begin(), table.end(), [&](const OptionRow<Settings>& r) {
      return r.name.empty() ? !a.starts_with('-') : a == r.name || (!r.alias.empty() && a == r.alias);
    });
    if (row == table.end()) throw UsageError(Tr("unknown option '{1}'", {a}));
    if (row->name.empty()) {
      row->apply(settings, a);
    } else if (row->value.empty()) {
      row->apply(settings, kNone);
    } else {
      if (i + 1 >= args.size()) throw UsageError(Tr("{1} needs a value", {a}));
      row->apply(settings, args[++i]);
    }
  }
}

// The values the rows share. A file or folder named on the command line: never an empty name.
std::filesystem::path PathValue(std::string_view option, std::string_view kind, const std::string& value);
// A whole number from `low` to `high`, else the option's complaint.
int ParseWhole(const std::string& option, const std::string& value, int low, int high);
// Whole numbers apart by commas, as many as `low` has, the k-th from low[k] to high[k].
std::vector<int> ParseWholeList(const std::string& option, const std::string& value, std::span<const int> low,
                                std::span<const int> high);

}  // namespace ri3
