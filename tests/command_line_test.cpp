// The ri3plus binary's command line, exit codes and headless host, run as a player would run it.

#include <gtest/gtest.h>

#include "tests/support/run_game.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, HelpVersionAndBadOptions) {
  TempDir dir;
  const RunResult help = RunRi3({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  EXPECT_EQ(RunRi3({"--version"}, dir.path()).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
  };
  for (const auto& args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                {"--scale"},
                                                                {"--scale", "0"},
                                                                {"--clock", "25:00:00"},
                                                                {"--clock", "noon"},
                                                                {"--headless", "--input", "no-such-script"},
                                                                {"--headless", "--data", "no-such-folder"}}) {
    const RunResult r = RunRi3(args, dir.path());
    EXPECT_EQ(r.exitCode, 64) << args[0];
    EXPECT_NE(r.err.find("ri3plus: "), std::string::npos);
  }
}

TEST(CommandLine, ABadScriptLineIsReportedWithItsNumberBeforeTheRun) {
  TempDir dir;
  WriteFile(dir.path() / "s.txt", "move 1 2\nclick here\n");
  const RunResult r = RunRi3({"--headless", "--trace", "--input", "s.txt"}, dir.path());
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_NE(r.err.find("s.txt:2:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("t="), std::string::npos);  // nothing ran
}

TEST(CommandLine, HeadlessRunTracesItsExit) {
  TempDir dir;
  fs::create_directory(dir.path() / "data");
  const RunResult r = RunHeadless(dir.path() / "data", "");
  const auto exits = TraceEvents(r.err, "exit");
  ASSERT_EQ(exits.size(), 1u) << r.err;
  EXPECT_EQ(exits[0], std::to_string(r.exitCode));
}

}  // namespace
}  // namespace ri3::test
