#include "tests/support/run_game.hpp"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/shared/child_process.hpp"

namespace ri3::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "ri3test-XXXXXX").string();
  // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed deletion there instead of throwing out of the
  // destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

RunResult RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& workDir) {
  TempDir io;
  const fs::path outPath = io.path() / "out", errPath = io.path() / "err";
  Launch launch{{program.string()}, workDir, Output::ToFile(outPath), Output::ToFile(errPath)};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  ChildProcess child(launch);
  if (!child.started()) throw std::runtime_error("cannot start " + launch.argv[0]);
  RunResult r;
  // A run that hangs is killed, so a fault that makes the program loop fails its test instead of stalling
  // the suite.
  r.exitCode = child.WaitAtMost(kRunTimeLimit);
  const bool killed = r.exitCode == -1;
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  if (killed) r.err += "\n(killed: still running after " + std::to_string(kRunTimeLimit.count()) + " s)\n";
  return r;
}

RunResult RunRi3(const std::vector<std::string>& args, const fs::path& workDir) {
  return RunProgram(RI3_BINARY, args, workDir);
}

RunResult RunHeadless(const fs::path& dataDir, const std::string& script,
                      const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--headless", "--trace", "--data", dataDir.string()};
  // Declared outside the if so that the script file lives until the run is over; inside, it would
  // be deleted before the game started.
  TempDir scriptDir;
  if (!script.empty()) {
    const fs::path scriptPath = scriptDir.path() / "input.txt";
    WriteFile(scriptPath, script);
    args.push_back("--input");
    args.push_back(scriptPath.string());
  }
  args.insert(args.end(), extra.begin(), extra.end());
  return RunRi3(args, dataDir.parent_path());
}

void CopyDataSet(const fs::path& dir) {
  fs::create_directories(dir);
  // Takes only regular files at the top level. copy_file throws if the target exists, so dir must
  // not already hold a file of the same name.
  for (const auto& entry : fs::directory_iterator(RI3_DATA_DIR))
    if (entry.is_regular_file()) fs::copy_file(entry.path(), dir / entry.path().filename());
}

// For the event "open", the line "t=120 open BACK.SPR" yields "BACK.SPR". The event must be
// followed by a space or end the line, so "opened" does not match; an event without details yields
// an empty string, which keeps the count right.
std::vector<std::string> TraceEvents(const std::string& err, const std::string& event) {
  std::vector<std::string> details;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("t=", 0) != 0) continue;
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    const auto rest = line.substr(space + 1);
    if (rest.rfind(event + " ", 0) == 0)
      details.push_back(rest.substr(event.size() + 1));
    else if (rest == event)
      details.push_back("");
  }
  return details;
}

}  // namespace ri3::test
