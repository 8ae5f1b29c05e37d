#pragma once
// A program started as a child process, for the tests and the benchmarks that run the real game: its
// arguments, the folder it starts in, where its output goes. Standard input is always /dev/null.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ri3::test {

// Where one of the child's output streams goes.
struct Output {
  enum class To { Inherit, Discard, File, Pipe, Descriptor };
  To to = To::Inherit;
  std::filesystem::path file;  // for File: created or truncated
  int descriptor = -1;         // for Descriptor: one of this process's, shared as it is (its flags too)

  static Output Inherit() { return {}; }
  static Output Discard() { return {To::Discard, {}}; }
  static Output ToFile(std::filesystem::path path) { return {To::File, std::move(path)}; }
  // Read back with ChildProcess::AwaitErrLine (stderr only).
  static Output Pipe() { return {To::Pipe, {}}; }
  static Output Descriptor(int descriptor) { return {To::Descriptor, {}, descriptor}; }
};

struct Launch {
  std::vector<std::string> argv;  // argv[0]: the program's path
  std::filesystem::path workDir;  // empty: this process's own
  Output out, err;
};

class ChildProcess {
 public:
  // Starts the program; started() tells whether that worked.
  explicit ChildProcess(const Launch& launch);
  // A child still running is ended (SIGTERM) and waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Waits for the child's end: its exit status, or 128 + the signal that ended it (-1 when it never
  // started). `usage`, when given, receives what the child used (its peak memory among it).
  int Wait(rusage* usage = nullptr);
  // The same, but a child still running after `limit` is killed (SIGKILL): then -1.
  int WaitAtMost(std::chrono::milliseconds limit);

  // Reads the piped stderr until a line ending in `text` comes; returns that line ("" on timeout or end).
  std::string AwaitErrLine(const std::string& text, std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string buffer_;
};

}  // namespace ri3::test
