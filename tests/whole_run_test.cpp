// One complete headless run on the minimal data set: every scene once, in order, and the farewell at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/shared/fixture_data.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scenes.hpp"

namespace ri3 {
namespace {

// OK on the face shape board, OK on boards 2 to 6, then a click to leave the result animation.
constexpr const char* kAcceptEverything =
    "click 380 315\n"
    "click 430 287\n"
    "click 430 287\n"
    "click 430 287\n"
    "click 430 287\n"
    "click 430 287\n"
    "wait 20000\n"
    "click 100 100\n";

TEST(WholeRun, EveryBoardAcceptedGoesFromTheChecksToTheFarewell) {
  test::TempDir tmp;
  const std::filesystem::path data = tmp.path() / "data";
  test::MakeFixtureDataSet(data);
  const test::RunResult r = test::RunHeadless(data, kAcceptEverything);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> scenes = test::SceneNames();
  EXPECT_EQ(test::TraceEvents(r.err, "begin"), scenes);
  EXPECT_EQ(test::TraceEvents(r.err, "end"), scenes);
  // Untouched boards: every choice 1, so board 6's first part is worn, and the face rates 3.
  const std::vector<std::string> opened = test::TraceEvents(r.err, "open");
  const auto after = [&](const std::string& name) {
    const auto it = std::find(opened.begin(), opened.end(), name);
    return it == opened.end() ? std::vector<std::string>{} : std::vector<std::string>(it, opened.end());
  };
  const std::vector<std::string> resultOpens = {
      "DATA1.BSP", "DATA1.SPR",  "DATA3.BSP",  "DATA3A.SPR", "DATA4.BSP",  "DATA4.SPR", "DATA5.BSP",
      "DATA5.SPR", "DATA6A.BSP", "DATA6A.SPR", "DATA2.BSP",  "DATA2A.SPR", "LVC.SPR",   "ANI3.SPR",
      "ANI4.SPR",  "ANI5.SPR",   "ANI6.SPR",   "CIRCLE.SPR", "QOLM.SPR"};
  EXPECT_EQ(after("DATA1.BSP"), resultOpens);
  const std::string expectedOut = std::string(30, ' ') +
                                  "\"MIRAVELLO 3 plus\"\n\n  Thank you for using 'RI3+'.\n" +
                                  "  Programed by Seo Ha-neul.\n  Qolmaven\n";
  EXPECT_EQ(r.out, expectedOut);
}

}  // namespace
}  // namespace ri3
