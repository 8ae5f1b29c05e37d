#pragma once
// The command line of ri3plus. The game itself reads none of it: only the hosts and the entry do.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "core/translations.hpp"
#include "entry/option_table.hpp"
#include "host/host_base.hpp"
#include "host/window_layout.hpp"
#include "record/timed_shots.hpp"

namespace ri3 {

// What the run's recorders are asked for; paths as given.
struct RecordSettings {
  std::optional<std::filesystem::path> shotsDir;       // --shots (default: the starting folder)
  bool sceneShots = false;                             // --scene-shots
  std::vector<TimedShot> shotsAt;                      // --shot-at
  std::optional<std::filesystem::path> recordFile;     // --record
  std::optional<std::filesystem::path> gifFile;        // --gif (a GIF unless its name says another format)
  std::optional<std::filesystem::path> animationFile;  // --animation (a name ending in a format's extension)
  int animationScale = 1;                              // --gif-scale, for both (and the window's F9)
};

struct Options {
  std::optional<std::filesystem::path> dataDir;
  bool headless = false;
  // As given; the entry reads the script into host.script.
  std::optional<std::filesystem::path> inputFile;
  bool clockGiven = false;  // --clock was on the command line: it wins over a recording's own time
  HostConfig host;          // --clock, --trace, --adapter, --no-mouse
  RecordSettings record;
  int scale = 0;  // 0: the largest that fits the desktop
  bool fullscreen = false;
  std::optional<Scaling> scaling;  // --scaling; else what the window kept, else Crisp
  bool help = false;
  bool version = false;
};

// Every option, in the synopsis's order: the synopsis, --help, the parser and the test of the manual page's
// and the README's synopsis all read this table, so a new option is one row of it.
std::span<const OptionRow<Options>> OptionTable();

// A row's help text as --help shows it in the catalogue's language, before it is laid out in its column: the
// animation formats put in for {formats} and {extensions} (".gif an animated GIF, ...", ".gif or ...").
std::string OptionHelp(const OptionRow<Options>& row, const Catalogue& texts = UserCatalogue());

// Parses argv[1..]. Throws UsageError with a message on a bad command line.
Options ParseOptions(const std::vector<std::string>& args);

// --help's text in the catalogue's language (English by default unless the user's is another).
std::string UsageText(const Catalogue& texts = UserCatalogue());

// Two outputs of the run on one file (--record, --gif, --shot-at's, the paths taken from the starting folder
// already) are a usage error: one would silently replace the other.
void CheckOutputsApart(const RecordSettings& record);

// Reads the script of --input, when there is one, into options.host.script; a recording's own start time
// becomes the clock unless --clock was given. A script that is no ordinary file, larger than any script can
// be, or not understood ends the run with the command line's exit status.
void LoadInputScript(Options& options);

}  // namespace ri3
