// The six boards in a run of the real program, on small data files, played by a headless script.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/shared/fixture_data.hpp"
#include "tests/support/face_dat.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scenes.hpp"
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
  const std::vector<std::string> boards = test::SceneNames("Backdrop", "SelectionBoard6");
  const auto first = std::find(begun.begin(), begun.end(), "Backdrop");
  ASSERT_GE(std::distance(first, begun.end()), static_cast<long>(boards.size())) << r.err;
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(boards.size())), boards);
  const auto ended = test::TraceEvents(r.err, "end");
  EXPECT_NE(std::find(ended.begin(), ended.end(), "SelectionBoard6"), ended.end()) << r.err;

  const test::ProfileRead profile = test::ReadProfile(test::ReadFile(data / "FACE.DAT"));
  EXPECT_EQ(profile.fault, "");
  ASSERT_EQ(profile.values.size(), 61u);
  EXPECT_EQ(profile.values[0], 23);
  EXPECT_EQ(profile.values[20], 22);  // row 243: the widened first measure
  EXPECT_EQ(profile.values[40], 17);  // row 263: the second measure narrowed twice
  EXPECT_EQ(profile.values[60], 0);
}

}  // namespace
}  // namespace ri3
