// The tools read their command lines by tables of options, as ri3plus does: --help is the usage made from the
// table, and a command line that cannot be used ends with status 64, one line naming the tool and the fault,
// then the usage.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shared/fixture_data.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

struct BadLine {
  std::vector<std::string> args;
  std::string line;  // stderr's first line
};

// Every bad line is refused with its own line and the usage that --help shows.
void ExpectRefused(const fs::path& tool, const std::vector<BadLine>& lines, const fs::path& workDir) {
  const std::string name = tool.filename().string();
  const RunResult help = RunProgram(tool, {"--help"}, workDir);
  ASSERT_EQ(help.exitCode, 0) << name << ": " << help.err;
  ASSERT_TRUE(help.out.starts_with("usage: " + name + " [")) << help.out;
  for (const BadLine& bad : lines) {
    std::string shown;
    for (const std::string& arg : bad.args) shown += " '" + arg + "'";
    const RunResult r = RunProgram(tool, bad.args, workDir);
    EXPECT_EQ(r.exitCode, 64) << name << shown << ": " << r.err;
    EXPECT_EQ(r.err, name + ": " + bad.line + "\n" + help.out) << name << shown;
    EXPECT_EQ(r.out, "") << name << shown;
  }
}

// A tool's good line: status 0, nothing on stderr.
RunResult ExpectTaken(const fs::path& tool, const std::vector<std::string>& args, const fs::path& workDir) {
  const RunResult r = RunProgram(tool, args, workDir);
  std::string shown;
  for (const std::string& arg : args) shown += " " + arg;
  EXPECT_EQ(r.exitCode, 0) << tool.filename().string() << shown << ": " << r.err;
  EXPECT_EQ(r.err, "") << tool.filename().string() << shown;
  return r;
}

int PngWidth(const fs::path& path) {
  const auto png = ReadPng(path);
  return png ? png->width : -1;
}

TEST(ToolCommandLines, TheDataBuilderTakesItsTableAndRefusesTheRest) {
  TempDir dir;
  const std::string data = RI3_DATA_DIR;
  ExpectRefused(RI3_DATABUILD,
                {
                    {{"--bogus"}, "unknown option '--bogus'"},
                    {{"manifest.txt"}, "unknown option 'manifest.txt'"},
                    {{"--out"}, "--out needs a value"},
                    {{"--out", ""}, "--out wants a folder, not ''"},
                    {{"--manifest", ""}, "--manifest wants a file name, not ''"},
                    {{}, "--manifest and --out are needed (or --check)"},
                    {{"--manifest", "m.txt"}, "--manifest and --out are needed (or --check)"},
                    {{"--check", data, "--out", "x"}, "--check builds nothing: no --manifest or --out"},
                },
                dir.path());
  EXPECT_TRUE(ExpectTaken(RI3_DATABUILD, {"-h"}, dir.path()).out.starts_with("usage: databuild"));
  EXPECT_NE(ExpectTaken(RI3_DATABUILD, {"--check", data}, dir.path()).out.find(", 0 faults"),
            std::string::npos);
}

TEST(ToolCommandLines, TheViewerTakesItsTableAndRefusesTheRest) {
  TempDir dir;
  const std::string logo = std::string(RI3_DATA_DIR) + "/LOGO.SPR", out = (dir.path() / "x.png").string();
  const std::string crop =
      "--crop wants 4 whole numbers apart by commas, from 0,0,1,1 to 4095,4095,4096,4096, "
      "not '";
  ExpectRefused(
      RI3_PICVIEW,
      {
          {{"--bogus"}, "unknown option '--bogus'"},
          {{logo}, "--out is needed"},
          {{"--out", out}, "one of FILE, --shot and --sheet is needed"},
          {{logo, "--sheet", RI3_DATA_DIR, "--out", out}, "one of FILE, --shot and --sheet is needed"},
          {{logo, "B.SPR", "--out", out}, "one FILE at a time, not 'B.SPR' too"},
          {{logo, "--scale", "0"}, "--scale wants a whole number from 1 to 16, not '0'"},
          {{logo, "--scale", "2x"}, "--scale wants a whole number from 1 to 16, not '2x'"},
          {{logo, "--palette", "S9"}, "--palette wants S2, S3, S4, BOARD or CREDITS, not 'S9'"},
          {{logo, "--n", "3", "--out", out}, "--n and --k go together"},
          {{"--shot", out, "--crop", "1,2,3"}, crop + "1,2,3'"},
          {{"--shot", out, "--crop", "1,2,3,0"}, crop + "1,2,3,0'"},
          {{"--shot", out, "--crop", "1,2,3,4,"}, crop + "1,2,3,4,'"},
          {{logo, "--crop", "0,0,8,8", "--out", out}, "--crop is a piece of --shot's picture"},
      },
      dir.path());
  // One file, larger; in a palette it names; a piece of that picture; a bank the game's table does not know.
  const fs::path one = dir.path() / "one.png", three = dir.path() / "three.png",
                 piece = dir.path() / "piece.png";
  ExpectTaken(RI3_PICVIEW, {logo, "--out", one.string()}, dir.path());
  ExpectTaken(RI3_PICVIEW, {logo, "--palette", "S2", "--scale", "3", "--out", three.string()}, dir.path());
  EXPECT_EQ(PngWidth(three), 3 * PngWidth(one));
  ExpectTaken(RI3_PICVIEW,
              {"--shot", one.string(), "--crop", "1,2,5,7", "--scale", "2", "--out", piece.string()},
              dir.path());
  EXPECT_EQ(PngWidth(piece), 10);
  WriteFile(dir.path() / "X.BNK", BankFile(15, 3, 4, 4, 1));  // slots of 32 bytes
  ExpectTaken(RI3_PICVIEW, {"X.BNK", "--n", "15", "--k", "3", "--out", "bank.png"}, dir.path());
  EXPECT_GT(PngWidth(dir.path() / "bank.png"), 0);
}

TEST(ToolCommandLines, TheFacePreviewTakesItsTableAndRefusesTheRest) {
  TempDir dir;
  const std::string data = RI3_DATA_DIR, out = (dir.path() / "x.png").string();
  const std::string measures =
      "--measures wants 3 whole numbers apart by commas, from 20,16,9 to 24,21,18, not '";
  ExpectRefused(
      RI3_FACEPREVIEW,
      {
          {{"--bogus"}, "unknown option '--bogus'"},
          {{"--data", data}, "--data and --out are needed"},
          {{"--out", out}, "--data and --out are needed"},
          {{"--measures", "21,19"}, measures + "21,19'"},
          {{"--measures", "25,19,14"}, measures + "25,19,14'"},
          {{"--measures", "21,,19"}, measures + "21,,19'"},
          {{"--measures", " 21,19,14"}, measures + " 21,19,14'"},
          {{"--choices", "0,1,1,1,1"},
           "--choices wants 5 whole numbers apart by commas, from 1,1,1,1,1 to 5,5,5,5,5, not '0,1,1,1,1'"},
          {{"--variants", "2,0,0"},
           "--variants wants 3 whole numbers apart by commas, from 0,0,0 to 1,1,1, not '2,0,0'"},
          {{"--board", "7"}, "--board wants a whole number from 2 to 6, not '7'"},
          {{"--scale", "x"}, "--scale wants a whole number from 1 to 8, not 'x'"},
          {{"--data", data, "--out", out, "--board", "3"}, "--board is a row of the --grid"},
      },
      dir.path());
  const fs::path face = dir.path() / "face.png", grid = dir.path() / "grid.png";
  ExpectTaken(RI3_FACEPREVIEW,
              {"--data", data, "--out", face.string(), "--measures", "24,16,9", "--choices", "2,3,4,5,1",
               "--variants", "1,0,1", "--scale", "1"},
              dir.path());
  ExpectTaken(RI3_FACEPREVIEW,
              {"--data", data, "--out", grid.string(), "--grid", "--board", "4", "--scale", "1"}, dir.path());
  // Five choices across, one face a cell.
  EXPECT_EQ(PngWidth(grid), 5 * PngWidth(face));
}

}  // namespace
}  // namespace ri3::test
