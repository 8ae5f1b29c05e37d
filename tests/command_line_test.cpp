// The ri3plus binary's command line, exit codes and headless host, run as a player would run it.

#include <gtest/gtest.h>

#include "tests/shared/fixture_data.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, HelpVersionAndBadOptions) {
  TempDir dir;
  const RunResult help = RunRi3({"--help"}, dir.path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  // The synopsis names every option the text goes on to describe.
  const std::string synopsis = help.out.substr(0, help.out.find("\n\n"));
  int described = 0;
  for (std::size_t at = help.out.find("\n  --"); at != std::string::npos;
       at = help.out.find("\n  --", at + 1)) {
    const std::string option = help.out.substr(at + 3, help.out.find(' ', at + 3) - at - 3);
    EXPECT_NE(synopsis.find("[" + option), std::string::npos) << option;
    ++described;
  }
  EXPECT_GE(described, 14);
  EXPECT_EQ(RunRi3({"--version"}, dir.path()).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
  };
  for (const auto& args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                                {"--scale"},
                                                                {"--scale", "0"},
                                                                {"--scaling", "sharp"},
                                                                {"--scaling"},
                                                                {"--clock", "25:00:00"},
                                                                {"--clock", "noon"},
                                                                {"--headless", "--input", "no-such-script"},
                                                                {"--shot-at", "x.png"},
                                                                {"--shot-at", "1=x.jpg"},
                                                                {"--shot-at", "-1=x.png"},
                                                                {"--shot-at", "1=../x.png"},
                                                                {"--shot-at", "nan=x.png"},
                                                                {"--shot-at", "NoSuchScene+1=x.png"},
                                                                {"--shot-at", "logo+1=x.png"},
                                                                {"--shot-at", "Logo+-1=x.png"},
                                                                {"--shot-at", "Lo go+1=x.png"},
                                                                {"--headless", "--data", "no-such-folder"}}) {
    const RunResult r = RunRi3(args, dir.path());
    EXPECT_EQ(r.exitCode, 64) << args[0];
    EXPECT_NE(r.err.find("ri3plus: "), std::string::npos);
  }
}

TEST(CommandLine, EmptyNamesLooseNumbersAndTwoOutputsOnOneFileAreRefusedWithOneLine) {
  TempDir dir;
  const std::string here = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the first line on stderr
  };
  const std::string shotAt = "ri3plus: --shot-at wants SECONDS=NAME.png or SCENE+SECONDS=NAME.png, not '";
  const std::string clock = "ri3plus: --clock wants HH:MM:SS, not '";
  const Case cases[] = {
      {{"--headless", "--record", ""}, "ri3plus: --record wants a file name, not ''"},
      {{"--headless", "--gif", ""}, "ri3plus: --gif wants a file name, not ''"},
      {{"--headless", "--shots", ""}, "ri3plus: --shots wants a folder, not ''"},
      {{"--headless", "--input", ""}, "ri3plus: --input wants a file name, not ''"},
      {{"--headless", "--data", ""}, "ri3plus: --data wants a folder, not ''"},
      {{"--shot-at", "nan=a.png"}, shotAt + "nan=a.png'"},
      {{"--shot-at", "inf=a.png"}, shotAt + "inf=a.png'"},
      {{"--shot-at", "1.2.3=a.png"}, shotAt + "1.2.3=a.png'"},
      {{"--shot-at", ".=a.png"}, shotAt + ".=a.png'"},
      {{"--clock", "+1:+2:+3"}, clock + "+1:+2:+3'"},
      {{"--clock", " 1: 2: 3"}, clock + " 1: 2: 3'"},
      {{"--clock", "-1:00:00"}, clock + "-1:00:00'"},
      {{"--clock", "12:00:0x"}, clock + "12:00:0x'"},
      {{"--headless", "--record", "x.out", "--gif", "x.out"},
       "ri3plus: --record and --gif name one file, " + here + "/x.out: one would replace the other"},
      {{"--headless", "--record", "x.out", "--gif", "sub/../x.out"},
       "ri3plus: --record and --gif name one file, " + here + "/sub/../x.out: one would replace the other"},
      {{"--headless", "--record", here + "/x.out", "--gif", "./x.out"},
       "ri3plus: --record and --gif name one file, " + here + "/./x.out: one would replace the other"},
      {{"--headless", "--shot-at", "1=a.png", "--gif", "a.png"},
       "ri3plus: --gif and --shot-at name one file, " + here + "/a.png: one would replace the other"},
      // One file only the file system can tell: through a linked folder (the file there or not yet), or two
      // names of one file.
      {{"--headless", "--record", "real/new.out", "--gif", "linked/new.out"},
       "ri3plus: --record and --gif name one file, " + here + "/linked/new.out: one would replace the other"},
      {{"--headless", "--record", "linked/old.webp", "--animation", "real/old.webp"},
       "ri3plus: --record and --animation name one file, " + here + "/real/old.webp: one would replace the other"},
      {{"--headless", "--shots", "linked", "--shot-at", "1=new.png", "--gif", "real/new.png"},
       "ri3plus: --gif and --shot-at name one file, " + here + "/linked/new.png: one would replace the other"},
      {{"--headless", "--record", "hard.out", "--gif", "real/hard-link.out"},
       "ri3plus: --record and --gif name one file, " + here + "/real/hard-link.out: one would replace the other"},
  };
  fs::create_directory(dir.path() / "real");
  fs::create_directory_symlink("real", dir.path() / "linked");
  WriteFile(dir.path() / "real/old.webp", "old");
  WriteFile(dir.path() / "hard.out", "old");
  fs::create_hard_link(dir.path() / "hard.out", dir.path() / "real/hard-link.out");
  for (const Case& c : cases) {
    const RunResult r = RunRi3(c.args, dir.path());
    EXPECT_EQ(r.exitCode, 64) << c.line;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line);
  }
  // What the numbers' rules still take.
  for (const char* good : {"5=a.png", "0.25=a.png", "5.=a.png", ".5=a.png", "86400=a.png"}) {
    const RunResult r = RunRi3({"--shot-at", good, "--version"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << good << ": " << r.err;
  }
  EXPECT_EQ(RunRi3({"--clock", "23:59:59", "--version"}, dir.path()).exitCode, 0);
}

TEST(CommandLine, ABadScriptLineIsReportedWithItsNumberBeforeTheRun) {
  TempDir dir;
  WriteFile(dir.path() / "s.txt", "move 1 2\nclick here\n");
  // --trace is on so that a run that did start would leave its timed "t=" events on stderr for the
  // last check to find.
  const RunResult r = RunRi3({"--headless", "--trace", "--input", "s.txt"}, dir.path());
  EXPECT_EQ(r.exitCode, 64);
  EXPECT_NE(r.err.find("s.txt:2:"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("t="), std::string::npos);  // nothing ran
}

TEST(CommandLine, HeadlessRunTracesItsExit) {
  TempDir dir;
  // The data folder exists but is empty. The test does not fix which exit code that gives, only
  // that the trace and the process agree on it.
  fs::create_directory(dir.path() / "data");
  const RunResult r = RunHeadless(dir.path() / "data", "");
  const auto exits = TraceEvents(r.err, "exit");
  // Must stop the test on failure, because the next line indexes the first event.
  ASSERT_EQ(exits.size(), 1u) << r.err;
  EXPECT_EQ(exits[0], std::to_string(r.exitCode));
}

TEST(CommandLine, TimedShotsCatchTheScreenMidScene) {
  TempDir dir;
  MakeFixtureDataSet(dir.path() / "data");
  // Two seconds in, the logo is fading in on its band; ten seconds in, the screen is past the logo's
  // fade-out.
  const RunResult r =
      RunHeadless(dir.path() / "data", "",
                  {"--shot-at", "10=late.png", "--shot-at", "2=early.png", "--shots", dir.path().string()});
  EXPECT_EQ(r.exitCode, 3);  // no script: the run ends waiting for the mouse
  const auto early = ReadPng(dir.path() / "early.png"), late = ReadPng(dir.path() / "late.png");
  // Both shots were asked for in one run, the later moment first, and both must be readable
  // whatever their order on the command line. The late one is only checked for that; the early one
  // is dereferenced next, so a failure has to end the test here.
  ASSERT_TRUE(early && late);
  // Pixels are stored row by row, 640 to a row, so 200 * 640 + 10 is column 10 of row 200, inside
  // the logo's band.
  const std::uint32_t band = early->pixels[static_cast<std::size_t>(200 * 640 + 10)];
  EXPECT_NE(band, 0u);  // the band's colour has risen
  // Index 10 is column 10 of row 0, above the band, where the screen must still be black while the
  // band is lit.
  EXPECT_EQ(early->pixels[10], 0u);
}

// A moment counted from a scene's start is the same moment as its program time, and a scene of another name
// is refused with the names there are.
TEST(CommandLine, AShotCountedFromASceneIsTheSameAsItsProgramTime) {
  TempDir dir;
  MakeFixtureDataSet(dir.path() / "data");
  // The logo begins once the start-up checks' 25 lines of 3 ms have scrolled.
  const RunResult r = RunHeadless(dir.path() / "data", "",
                                  {"--shot-at", "Logo+1.925=relative.png", "--shot-at", "2=absolute.png",
                                   "--shot-at", "Intro+0=intro.png", "--shots", dir.path().string()});
  EXPECT_EQ(r.exitCode, 3);
  const auto relative = ReadPng(dir.path() / "relative.png"), absolute = ReadPng(dir.path() / "absolute.png");
  ASSERT_TRUE(relative && absolute);
  // The logo starts after 25 * 3 ms = 0.075 s, so Logo+1.925 falls at 2 s, the moment of the
  // absolute shot. A change to the length of the start-up scroll would shift the relative shot and
  // break this match.
  EXPECT_EQ(relative->pixels, absolute->pixels);
  EXPECT_NE(relative->pixels[static_cast<std::size_t>(200 * 640 + 10)], 0u);  // mid-fade, not a blank screen
  // An offset of zero is valid too: the shot is taken as the scene begins.
  EXPECT_TRUE(fs::exists(dir.path() / "intro.png"));

  // The scene name is checked while the command line is read, so no data folder is needed to get
  // the refusal.
  const RunResult bad = RunRi3({"--shot-at", "Credits+1=x.png"}, dir.path());
  EXPECT_EQ(bad.exitCode, 64);
  EXPECT_NE(bad.err.find("no scene 'Credits'"), std::string::npos) << bad.err;
  // One known scene stands for the list of names that the report must offer.
  EXPECT_NE(bad.err.find("ShadedFace"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace ri3::test
