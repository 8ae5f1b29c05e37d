#pragma once
// The command line of ri3plus. The game itself reads none of it: only the hosts and the entry do.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ri3 {

struct Options {
  std::optional<std::filesystem::path> dataDir;
  bool headless = false;
  std::optional<std::filesystem::path> inputFile;
  int clockSeconds = 12 * 3600;  // --clock, seconds since midnight
  bool clockGiven = false;       // --clock was on the command line
  std::optional<std::filesystem::path> recordFile;
  std::optional<std::filesystem::path> gifFile;
  int gifScale = 1;
  std::optional<std::filesystem::path> shotsDir;
  std::vector<std::pair<std::uint64_t, std::string>> shotsAt;  // --shot-at: program microseconds, file name
  bool sceneShots = false;
  bool trace = false;
  std::string adapter = "VGA";
  bool noMouse = false;
  int scale = 0;  // 0: the largest that fits the desktop
  bool fullscreen = false;
  bool help = false;
  bool version = false;
};

// Parses argv[1..]. Throws UsageError with a message on a bad command line.
Options ParseOptions(const std::vector<std::string>& args);

struct UsageError {
  std::string message;
};

const char* UsageText();

}  // namespace ri3
