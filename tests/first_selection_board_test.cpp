#include "scenes/first_selection_board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "gfx/palette.hpp"
#include "tests/support/fixture_data.hpp"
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

// FACE.DAT's lines, each checked to be one blank, digits without leading zeros, one blank, CR LF.
std::vector<int> ProfileValues(const std::string& bytes) {
  std::vector<int> values;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at byte " << at;
    if (end == std::string::npos) break;
    const std::string line = bytes.substr(at, end - at);
    EXPECT_GE(line.size(), 3u);
    EXPECT_EQ(line.front(), ' ');
    EXPECT_EQ(line.back(), ' ');
    const std::string digits = line.substr(1, line.size() - 2);
    EXPECT_TRUE(!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)) << line;
    EXPECT_TRUE(digits.size() == 1 || digits[0] != '0') << line;
    values.push_back(std::stoi(digits));
    at = end + 2;
  }
  return values;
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
    profile = ProfileValues(test::ReadFile(g.dir() / "FACE.DAT"));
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
    EXPECT_EQ(ProfileValues(bytes).size(), 61u);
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

}  // namespace
}  // namespace ri3
