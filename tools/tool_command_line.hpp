#pragma once
// A tool's command line, read by its own table of options (entry/option_table.hpp) as ri3plus reads its own:
// --help shows the usage made from the table, and a command line that cannot be used is reported as
// ri3plus reports one, a line naming the tool and the fault, then the usage, on stderr, with status 64.

#include <cstdio>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.hpp"
#include "entry/option_table.hpp"

namespace ri3::tools {

template <class Settings>
struct ToolCommandLine {
  std::string_view program;  // "picview"
  std::span<const OptionRow<Settings>> options;
  std::string_view about;  // what the tool does, under the synopsis
};

// Reads argv by the tool's table and returns what `work(settings)` returns. Settings has a `help` flag, set
// by the table's --help row. `work` throws UsageError for what the rows alone cannot tell (options that need
// one another), reported as any other bad command line; any other exception is reported as one line with
// status 1.
template <class Settings, class Work>
int RunTool(const ToolCommandLine<Settings>& line, int argc, char** argv, Work work) {
  const std::string usage = UsageText(line.program, line.options, line.about);
  const auto report = [&](const char* what) {
    std::fprintf(stderr, "%s: %s\n", std::string(line.program).c_str(), Printable(what).c_str());
  };
  try {
    Settings settings;
    ApplyOptions(line.options, std::vector<std::string>(argv + 1, argv + argc), settings);
    if (settings.help) {
      std::fputs(usage.c_str(), stdout);
      return kExitNormal;
    }
    return work(settings);
  } catch (const UsageError& e) {
    report(e.what());
    std::fputs(usage.c_str(), stderr);
    return e.exitCode();
  } catch (const std::exception& e) {
    report(e.what());
    return 1;
  }
}

}  // namespace ri3::tools
