#include "scenes/face_shape_board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "gfx/palette.hpp"
#include "tests/shared/fixture_data.hpp"
#include "tests/support/face_dat.hpp"
#include "tests/support/hot_spot_probes.hpp"
#include "tests/support/scripted_game.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// Pointer places: the widen and narrow columns at each row's band, between the bands, and OK.
// A wait before OK, so that no read still waiting for a release takes the click.
constexpr const char* kOk = "wait 1\nclick 380 315\n";
std::string Widen(int row) {
  return "click 360 " + std::to_string(160 + 40 * row) + "\n";
}
std::string Narrow(int row) {
  return "click 400 " + std::to_string(160 + 40 * row) + "\n";
}
std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct BoardRun {
  test::ScriptedGame g;
  std::vector<int> profile;
  explicit BoardRun(const std::string& script) {
    test::WriteBoardFixtures(g.dir());
    g.host.Play(script);
    try {
      RunFirstSelectionBoard(*g);
    } catch (const InputStarved&) {
      ADD_FAILURE() << "the board still waited for the mouse when the script had ended";
    }
    const test::ProfileRead read = test::ReadProfile(test::ReadFile(g.dir() / "FACE.DAT"));
    EXPECT_EQ(read.fault, "");
    profile = read.values;
  }
  const Display& screen() { return g.game->display; }
  std::vector<int> measures() {
    return {g.game->faceMeasures[1], g.game->faceMeasures[2], g.game->faceMeasures[3]};
  }
  // The colour of row r's handle boxes, read on their outer columns.
  int BoxColour(int r, int side) {
    const int y = r == 1 ? 243 : r == 2 ? 263 : 273;
    return screen().GetPixel(285 + side * (g.game->faceMeasures[static_cast<std::size_t>(r)] + 3), y);
  }
};

// The right half of the outline: each segment's rows and the columns of its two ends, from the outline's
// points.
struct Segment {
  int y1, x1, y2, x2;
};
std::vector<Segment> RightSide(const std::vector<int>& m) {
  return {{223, 308, 233, 308},
          {233, 308, 243, 285 + m[0]},
          {243, 285 + m[0], 263, 285 + m[1]},
          {263, 285 + m[1], 273, 285 + m[2]},
          {273, 285 + m[2], 283, 287},
          {283, 287, 283, 283}};
}

// Every row's value must come from a pixel of the outline on that row: within the columns of a segment that
// reaches the row, and the scan must have filled the way to it with colour 9 and stopped on colour 14.
void ExpectProfileMatchesOutline(BoardRun& run) {
  ASSERT_EQ(run.profile.size(), 61u);
  const auto segments = RightSide(run.measures());
  for (int k = 0; k < 61; ++k) {
    const int y = 223 + k, n = run.profile[static_cast<std::size_t>(k)];
    int lo = 1000, hi = -1;
    for (const auto& s : segments)
      if (std::min(s.y1, s.y2) <= y && y <= std::max(s.y1, s.y2)) {
        lo = std::min({lo, s.x1 - 285, s.x2 - 285});
        hi = std::max({hi, s.x1 - 285, s.x2 - 285});
      }
    EXPECT_TRUE(lo <= n && n <= hi) << "row " << y << ": " << n << " outside " << lo << ".." << hi;
    for (int x = 285; x < 285 + n; ++x) ASSERT_EQ(run.screen().GetPixel(x, y), 9) << x << "," << y;
    EXPECT_EQ(run.screen().GetPixel(285 + n, y), 14) << y;
  }
  for (int k = 0; k < 11; ++k) EXPECT_EQ(run.profile[static_cast<std::size_t>(k)], 23) << k;
  EXPECT_EQ(run.profile[20], run.measures()[0]);  // row 243 is point P2
  EXPECT_EQ(run.profile[40], run.measures()[1]);  // row 263 is point P3
  EXPECT_EQ(run.profile[60], 0);                  // the chin passes through the centre column
}

TEST(FaceShapeBoard, OkUntouchedKeepsTheStartValuesAndMeasuresTheirOutline) {
  BoardRun run(kOk);
  EXPECT_EQ(run.measures(), (std::vector<int>{21, 19, 14}));
  ExpectProfileMatchesOutline(run);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(run.BoxColour(r, +1), 1) << r;
    EXPECT_EQ(run.BoxColour(r, -1), 1) << r;
  }
  // Only the right half is filled.
  EXPECT_EQ(run.screen().GetPixel(284, 250), 7);   // the panel, as the editing area was never redrawn
  EXPECT_EQ(run.screen().GetPixel(350, 307), 12);  // OK pressed
  EXPECT_EQ(run.screen().GetPixel(220, 160), 3);   // the closing picture
  EXPECT_EQ(test::TraceCount(run.g.host, "open BOARD1a.SPR"), 0);
  EXPECT_EQ(test::TraceCount(run.g.host, "write FACE.DAT"), 1);
  EXPECT_FALSE(run.g.host.CursorVisible());
}

struct StepCase {
  const char* what;
  std::string script;
  std::vector<int> measures;
  int redraws;
  std::vector<int> boxColours;  // rows 1..3
};

TEST(FaceShapeBoard, WidenAndNarrowStepWithinTheRangesAndMarkTheBounds) {
  const StepCase cases[] = {
      {"widen row 1 three times", Times(3, Widen(1)), {24, 19, 14}, 3, {4, 1, 1}},
      {"widen row 1 four times", Times(4, Widen(1)), {24, 19, 14}, 4, {4, 1, 1}},
      {"narrow row 3 five times", Times(5, Narrow(3)), {21, 19, 9}, 5, {1, 1, 4}},
      {"narrow row 3 five times, widen once", Times(5, Narrow(3)) + Widen(3), {21, 19, 10}, 6, {1, 1, 1}},
      {"narrow row 3 ten times", Times(10, Narrow(3)), {21, 19, 9}, 10, {1, 1, 4}},
      {"widen row 2 twice, narrow row 1 twice",
       Times(2, Widen(2)) + Times(2, Narrow(1)),
       {20, 21, 14},
       4,
       {4, 4, 1}},
      {"narrow row 2 three times", Times(3, Narrow(2)), {21, 16, 14}, 3, {1, 4, 1}},
      {"widen row 3 four times", Times(4, Widen(3)), {21, 19, 18}, 4, {1, 1, 4}},
      {"between the bands in the widen column", "click 360 220\n", {21, 19, 14}, 1, {1, 1, 1}},
      {"between the bands in the narrow column", "click 400 260\n", {21, 19, 14}, 1, {1, 1, 1}},
      {"the right button", "click 360 200 right\nclick 380 315 right\n", {21, 19, 14}, 0, {1, 1, 1}},
      {"both buttons", "move 360 200\npress right\npress left\nrelease\n", {21, 19, 14}, 0, {1, 1, 1}},
      {"outside every control", "click 100 100\nclick 379 200\n", {21, 19, 14}, 0, {1, 1, 1}},
      // The row is the one the press was read in, wherever the pointer is when the columns are tested.
      {"pressed in row 1, moved to row 2",
       "move 360 200\npress\nmove 360 250\nrelease\n",
       {22, 19, 14},
       1,
       {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRun run(c.script + kOk);
    EXPECT_EQ(run.measures(), c.measures) << c.what;
    EXPECT_EQ(test::TraceCount(run.g.host, "open BOARD1a.SPR"), c.redraws) << c.what;
    for (int r = 1; r <= 3; ++r) {
      EXPECT_EQ(run.BoxColour(r, +1), c.boxColours[static_cast<std::size_t>(r - 1)])
          << c.what << " row " << r;
      EXPECT_EQ(run.BoxColour(r, -1), c.boxColours[static_cast<std::size_t>(r - 1)])
          << c.what << " row " << r;
    }
    ExpectProfileMatchesOutline(run);
  }
}

TEST(FaceShapeBoard, AButtonShowsPressedUntilTheReleaseAndOnlyInItsBand) {
  // Bank slots are colour 10 + slot: 1 widen up, 2 narrow up, 3 widen pressed, 4 narrow pressed; panel 7.
  struct Case {
    const char* what;
    std::string click;
    int x, y;            // the button place to watch
    int held, released;  // its colour while the button is held with the cursor hidden, and at the end
  } cases[] = {
      {"widen row 1", Widen(1), 350, 190, 13, 11},
      {"narrow row 3", Narrow(3), 385, 270, 14, 12},
      {"widen between bands", "click 360 220\n", 350, 190, 7, 7},
  };
  for (const auto& c : cases) {
    test::ScriptedGame g;
    test::WriteBoardFixtures(g.dir());
    g.host.Play(c.click + kOk);
    std::vector<int> whileHeld;
    g.host.onRead = [&](const MouseState& m) {
      if (m.buttons != 0 && m.y < 300 && !g.host.CursorVisible())
        whileHeld.push_back(g.game->display.GetPixel(c.x, c.y));
    };
    RunFirstSelectionBoard(*g);
    ASSERT_FALSE(whileHeld.empty()) << c.what;
    EXPECT_EQ(std::count(whileHeld.begin(), whileHeld.end(), c.held), static_cast<long>(whileHeld.size()))
        << c.what;
    EXPECT_EQ(g.game->display.GetPixel(c.x, c.y), c.released) << c.what;
    EXPECT_EQ(g.game->display.GetPixel(350, 230), 7) << c.what;  // row 2's buttons untouched
    EXPECT_EQ(g.game->display.GetPixel(385, 230), 7) << c.what;
  }
}

TEST(FaceShapeBoard, SetsItsTargetColoursAndFadesToThem) {
  test::ScriptedGame g;
  test::WriteBoardFixtures(g.dir());
  for (int i = 0; i < 16; ++i) SetTargetColour(*g, i, i, 2 * i, 3 * i);
  g.host.Play(kOk);
  RunFirstSelectionBoard(*g);
  const Palette& t = g.game->targetPalette;
  const int expected[4][3] = {{35, 30, 36}, {32, 27, 33}, {28, 23, 29}, {63, 49, 37}};
  for (int e = 6; e <= 9; ++e) {
    EXPECT_EQ(t.red[e], expected[e - 6][0]);
    EXPECT_EQ(t.green[e], expected[e - 6][1]);
    EXPECT_EQ(t.blue[e], expected[e - 6][2]);
  }
  EXPECT_EQ(t.red[5], 5);  // the entries the board does not set stay as they were
  EXPECT_EQ(g.game->currentPalette, t);
  EXPECT_EQ(g.game->display.ReadRegister(9), (Rgb6{63, 49, 37}));
  EXPECT_EQ(std::count(g.host.waits.begin(), g.host.waits.end(), 30000u), 63);
}

TEST(FaceShapeBoard, FaceDatIsReplacedWholeAndAFailureToWriteItIsAnError) {
  {
    test::ScriptedGame g;
    test::WriteBoardFixtures(g.dir());
    test::WriteFile(g.dir() / "face.dat", std::string(5000, 'x'));
    g.host.Play(kOk);
    RunFirstSelectionBoard(*g);
    const std::string bytes = test::ReadFile(g.dir() / "face.dat");
    EXPECT_EQ(bytes.substr(0, 6), " 23 \r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 5), " 0 \r\n");  // nothing after the last line
    const test::ProfileRead read = test::ReadProfile(bytes);
    EXPECT_EQ(read.fault, "");
    EXPECT_EQ(read.values.size(), 61u);
  }
  {
    test::ScriptedGame g;
    test::WriteBoardFixtures(g.dir());
    fs::create_directory(g.dir() / "FACE.DAT");
    g.host.Play(kOk);
    try {
      RunFirstSelectionBoard(*g);
      FAIL() << "no error";
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::WriteFailed);
    }
  }
}

TEST(FaceShapeBoard, TheClosingPictureHoldsAtMost168Rows) {
  for (const auto& [rows, fits] : {std::pair{168, true}, {169, false}}) {
    test::ScriptedGame g;
    test::WriteBoardFixtures(g.dir());
    test::WriteFile(g.dir() / "BOARD1X.SPR", test::TextPictureFile(2, rows, 4));
    g.host.Play(kOk);
    try {
      RunFirstSelectionBoard(*g);
      EXPECT_TRUE(fits) << rows;
      EXPECT_EQ(g.game->display.GetPixel(221, 160 + rows - 1), 4) << rows;
    } catch (const GameError& e) {
      EXPECT_FALSE(fits) << rows;
      EXPECT_EQ(e.kind(), ErrorKind::SubscriptOutOfRange) << rows;
    }
  }
}

// Every hot spot on its edges and one pixel beyond, and the row bands within the columns: a press then OK.
// What a press took shows in the measures and whether the OK after it was still needed.
TEST(FaceShapeBoard, EveryHotSpotTakesOnItsEdgesAndNothingBeyond) {
  using Outcome = std::tuple<bool, std::vector<int>>;  // the OK still needed, the measures
  const Outcome nothing{true, {21, 19, 14}};
  struct Case {
    std::string what;
    int x, y;
    Outcome expected;
  };
  std::vector<Case> cases;
  const auto edges = [&](const std::string& name, const test::HotSpotRect& rect, const Outcome& took) {
    for (const test::Probe& p : test::EdgeProbes(rect))
      cases.push_back({name + ", " + p.where, p.x, p.y, p.inside ? took : nothing});
  };
  edges("OK", {352, 309, 61, 12}, {false, {21, 19, 14}});
  // The columns' first and last columns tried in row band 1; their first and last rows are in bands 1 and 3.
  for (const auto& [name, x, step] : {std::tuple{"widen", 352, 1}, std::tuple{"narrow", 387, -1}}) {
    const std::string column = std::string(name) + " column";
    cases.push_back({column + ", first column", x, 200, {true, {21 + step, 19, 14}}});
    cases.push_back({column + ", one column left of it", x - 1, 200, nothing});
    cases.push_back({column + ", last column", x + 26, 200, {true, {21 + step, 19, 14}}});
    cases.push_back({column + ", one column right of it", x + 27, 200, nothing});
    // Rows 192..295, bands 192..215, 232..255, 272..295; between the bands a press changes nothing.
    const int mid = x + 13;
    for (const auto& [y, row] : {std::pair{191, 0}, std::pair{192, 1}, std::pair{215, 1}, std::pair{216, 0},
                                 std::pair{231, 0}, std::pair{232, 2}, std::pair{255, 2}, std::pair{256, 0},
                                 std::pair{271, 0}, std::pair{272, 3}, std::pair{295, 3}, std::pair{296, 0}}) {
      std::vector<int> m = {21, 19, 14};
      if (row != 0) m[static_cast<std::size_t>(row - 1)] += step;
      cases.push_back({column + ", row " + std::to_string(y), mid, y, {true, m}});
    }
  }
  for (const Case& c : cases) {
    BoardRun run("click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\nwait 1\n" + kOk);
    EXPECT_EQ((Outcome{run.g.host.ScriptFinished(), run.measures()}), c.expected)
        << c.what << " (" << c.x << ", " << c.y << ")";
  }
}

}  // namespace
}  // namespace ri3
