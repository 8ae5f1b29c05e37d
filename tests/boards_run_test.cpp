// The six boards in a run of the real program, on small data files, played by a headless script.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fixture_data.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scripted_game.hpp"

namespace ri3 {
namespace {

TEST(BoardsRun, TheBoardsRunInTurnAndTheFaceShapeReachesFaceDat) {
  test::TempDir tmp;
  const auto data = tmp.path() / "data";
  test::MakeFixtureDataSet(data);
  test::WriteBoardFixtures(data);
  // Board 1: widen row 1 once, narrow row 2 twice, OK. Boards 2..6: next once, OK.
  std::string script = "click 360 200\nwait 1\nclick 400 240\nwait 1\nclick 400 240\nwait 1\nclick 380 315\n";
  for (int board = 2; board <= 6; ++board) script += "wait 1\nclick 450 250\nwait 1\nclick 430 285\n";
  const test::RunResult r = test::RunHeadless(data, script);

  const auto begun = test::TraceEvents(r.err, "begin");
  const std::vector<std::string> boards = {"Backdrop",        "FaceShapeBoard",  "SelectionBoard2",
                                           "SelectionBoard3", "SelectionBoard4", "SelectionBoard5",
                                           "SelectionBoard6"};
  const auto first = std::find(begun.begin(), begun.end(), "Backdrop");
  ASSERT_GE(std::distance(first, begun.end()), static_cast<long>(boards.size())) << r.err;
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(boards.size())), boards);
  const auto ended = test::TraceEvents(r.err, "end");
  EXPECT_NE(std::find(ended.begin(), ended.end(), "SelectionBoard6"), ended.end()) << r.err;

  const std::string profile = test::ReadFile(data / "FACE.DAT");
  ASSERT_EQ(std::count(profile.begin(), profile.end(), '\n'), 61);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < profile.size();) {
    const auto end = profile.find("\r\n", at);
    lines.push_back(profile.substr(at, end - at));
    at = end + 2;
  }
  EXPECT_EQ(lines[0], " 23 ");
  EXPECT_EQ(lines[20], " 22 ");  // row 243: the widened first measure
  EXPECT_EQ(lines[40], " 17 ");  // row 263: the second measure narrowed twice
  EXPECT_EQ(lines[60], " 0 ");
}

}  // namespace
}  // namespace ri3
