#pragma once
// Runs the real ri3plus binary headless, with a script, in a temporary data folder, and collects what it did.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ri3::test {

struct RunResult {
  int exitCode = -1;
  std::string out;  // stdout
  std::string err;  // stderr (trace lines, error reports)
};

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A headless run takes well under a second; one still running after this is killed (exit code -1).
inline constexpr std::chrono::seconds kRunTimeLimit{60};

// Runs a program with the given arguments (its path is added) from `workDir`.
RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workDir);
// The same for ri3plus.
RunResult RunRi3(const std::vector<std::string>& args, const std::filesystem::path& workDir);

// Runs `ri3plus --headless --trace --data <dataDir> [--input script] extra...` from dataDir's parent.
RunResult RunHeadless(const std::filesystem::path& dataDir, const std::string& script,
                      const std::vector<std::string>& extra = {});

// Copies every file of the built data set (build/data) into dir.
void CopyDataSet(const std::filesystem::path& dir);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The trace lines with the given event ("begin", "open", ...), their details in order.
std::vector<std::string> TraceEvents(const std::string& err, const std::string& event);

}  // namespace ri3::test
