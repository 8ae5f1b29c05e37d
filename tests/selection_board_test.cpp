#include "scenes/selection_board.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/errors.hpp"
#include "tests/shared/fixture_data.hpp"
#include "tests/support/hot_spot_probes.hpp"
#include "tests/support/scripted_game.hpp"

namespace ri3 {
namespace {

// Pointer places on every board's panel. A wait before each click, so that no read still waiting for a
// release takes the next click.
constexpr const char* kOk = "wait 1\nclick 430 285\n";
constexpr const char* kPrevious = "wait 1\nclick 410 240\n";
constexpr const char* kNext = "wait 1\nclick 450 250\n";
constexpr const char* kSwitch = "wait 1\nclick 420 210\n";
// Repeats whole clicks, each with its own wait and closing newline, so another click can be
// appended directly.
std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The fixture's colours: side slot k is colour k, centre slot k colour k + 5, switch slots 8 and 9, panel 7.
constexpr int kPanel = 7, kSwitchAtZero = 8, kSwitchAtOne = 9;
int Side(int slot) {
  return slot;
}
int Centre(int slot) {
  return slot + 5;
}

// The board is run to its end inside the constructor, so choice(), carousel() and screen() show
// the state it left behind. The number must be 2 to 6, since the table's entry 0 is board 2.
struct BoardRun {
  test::ScriptedGame g;
  const SelectionBoard& board;
  BoardRun(int number, const std::string& script)
      : board(kSelectionBoards[static_cast<std::size_t>(number - 2)]) {
    test::WriteBoardFixtures(g.dir());
    g.game->faceMeasures = {0, 21, 19, 14};
    g.host.Play(script);
    // A board still waiting when the script is used up throws InputStarved. Caught here, it
    // becomes a failure naming the board, and the test goes on to its other checks.
    try {
      RunSelectionBoard(*g, board);
    } catch (const InputStarved&) {
      ADD_FAILURE() << "board " << number << " still waited for the mouse when the script had ended";
    }
  }
  const Display& screen() { return g.game->display; }
  int choice() { return g.game->faceSelection.*board.choiceField; }
  // The carousel's three places: left, middle, right.
  std::vector<int> carousel() {
    return {screen().GetPixel(173, 205), screen().GetPixel(250, 205), screen().GetPixel(327, 205)};
  }
};

// The neighbours wrap round at both ends: choice 1 gives colours 5, 6, 2 and choice 5 gives 4, 10,
// 1.
std::vector<int> CarouselFor(int choice) {
  const int previous = choice == 1 ? 5 : choice - 1, next = choice == 5 ? 1 : choice + 1;
  return {Side(previous), Centre(choice), Side(next)};
}

TEST(SelectionBoards, TheTableNamesEachBoardsFilesFieldsAndTray) {
  // Fatal, because the loop below indexes the table up to entry 4.
  ASSERT_EQ(kSelectionBoards.size(), 5u);
  for (int n = 2; n <= 6; ++n) {
    const SelectionBoard& b = kSelectionBoards[static_cast<std::size_t>(n - 2)];
    const std::string digit = std::to_string(n);
    EXPECT_EQ(b.number, n);
    EXPECT_EQ(b.side.name, "BOARD" + digit + "A.SPR");
    EXPECT_EQ(b.centre.name, "BOARD" + digit + "B.SPR");
    EXPECT_EQ(b.panel.name, "BOARD" + digit + ".SPR");
    const bool hasSwitch = n == 2 || n == 3 || n == 6;
    EXPECT_EQ(b.switches.has_value(), hasSwitch);
    if (b.switches) {
      EXPECT_EQ(b.switches->name, "BOARD" + digit + "C.SPR");
    }
    EXPECT_EQ(b.variantField != nullptr, hasSwitch);
    EXPECT_EQ(b.outlineCopy, n == 2);
    EXPECT_EQ(b.trayPosition.has_value(), n != 6);
    if (b.trayPosition) {
      // Tray places are 110 pixels apart: 175, 285, 395 and 505 for boards 2 to 5.
      EXPECT_EQ(b.trayPosition->x, 110 * n - 45);
      EXPECT_EQ(b.trayPosition->y, 362);
    }
  }
  // Each board its own field, in FaceSelection's order.
  FaceSelection s;
  // Written through the table's member pointers and read back by name. Each board stores its own
  // number, so two boards sharing a field would leave one value overwritten.
  for (int n = 2; n <= 6; ++n)
    s.*kSelectionBoards[static_cast<std::size_t>(n - 2)].choiceField = static_cast<std::int16_t>(n);
  EXPECT_EQ(s.board2Choice, 2);
  EXPECT_EQ(s.board3Choice, 3);
  EXPECT_EQ(s.board4Choice, 4);
  EXPECT_EQ(s.board5Choice, 5);
  EXPECT_EQ(s.board6Choice, 6);
  // Entries 0, 1 and 4 are boards 2, 3 and 6, the ones with a variant field; the pointer is null
  // for the others.
  s.*kSelectionBoards[0].variantField = 1;
  s.*kSelectionBoards[1].variantField = 2;
  s.*kSelectionBoards[4].variantField = 3;
  EXPECT_EQ(s.board2Variant, 1);
  EXPECT_EQ(s.board3Variant, 2);
  EXPECT_EQ(s.board6Variant, 3);
}

TEST(SelectionBoards, OkUntouchedStoresChoiceOneAndCopiesItToTheTray) {
  for (int n = 2; n <= 6; ++n) {
    SCOPED_TRACE("board " + std::to_string(n));
    BoardRun run(n, kOk);
    EXPECT_EQ(run.choice(), 1);
    EXPECT_EQ(run.carousel(), CarouselFor(1));
    EXPECT_EQ(run.screen().GetPixel(402, 279), 12);      // OK pressed
    EXPECT_EQ(run.screen().GetPixel(168, 183), 3);       // the closing picture
    EXPECT_EQ(run.screen().GetPixel(402, 204), kPanel);  // the switch is never drawn without a click
    EXPECT_FALSE(run.g.host.CursorVisible());
    // Below the panel only the tray copy (boards 2..5) and the outline copy (board 2) are drawn.
    int drawn = 0;
    for (int y = 300; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) drawn += run.screen().GetPixel(x, y) != 0 ? 1 : 0;
    // One tray copy is 75 by 90 pixels, 6750 in all. An exact count on boards 3 to 5 also rules
    // out stray drawing elsewhere below the panel.
    const int trayPixels = n == 6 ? 0 : 75 * 90;
    if (n == 2) {
      EXPECT_GT(drawn, trayPixels);
      EXPECT_EQ(run.screen().GetPixel(99 + 23, 377), 15);  // the outline's top right, over the tray copy
      EXPECT_EQ(run.screen().GetPixel(99, 437), 15);       // its chin
    } else {
      EXPECT_EQ(drawn, trayPixels);
    }
    if (n != 6) {
      EXPECT_EQ(run.screen().GetPixel(110 * n - 45, 362), Side(1));
      // The copy's last pixel, opposite the corner checked above; for board 3 that is (359, 451).
      EXPECT_EQ(run.screen().GetPixel(110 * n - 45 + 74, 362 + 89), Side(1));
    }
  }
}

// An arrow acts on the press, wherever the button is let go, and a release over OK does not close
// the board. Only the left button alone counts: a right click or both buttons together on OK leave
// the board open.
TEST(SelectionBoards, ArrowsTurnTheCarouselRoundFiveChoices) {
  struct Case {
    const char* what;
    std::string clicks;
    int choice;
  } cases[] = {
      {"next once", kNext, 2},
      {"previous once", kPrevious, 5},
      {"five nexts come back round", Times(5, kNext), 1},
      {"two previous", Times(2, kPrevious), 4},
      {"next four times", Times(4, kNext), 5},
      {"next three times, previous once", Times(3, kNext) + kPrevious, 3},
      {"previous pressed and released elsewhere",
       "wait 1\nmove 410 240\npress\nwait 1\nmove 600 20\nwait 1\nrelease\n", 5},
      {"next pressed and released on OK",
       "wait 1\nmove 450 250\npress\nwait 1\nmove 430 285\nwait 1\nrelease\n", 2},
      {"right button on OK, then next", std::string("wait 1\nclick 430 285 right\n") + kNext, 2},
      {"both buttons on OK, then next",
       std::string("wait 1\nmove 430 285\npress right\npress left\nrelease\n") + kNext, 2},
      {"left outside every control", "wait 1\nclick 300 100\nwait 1\nclick 436 240\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRun run(3, c.clicks + kOk);
    EXPECT_EQ(run.choice(), c.choice);
    EXPECT_EQ(run.carousel(), CarouselFor(c.choice));
    EXPECT_EQ(run.screen().GetPixel(285, 362), Side(c.choice));  // board 3's tray copy
    // Shows that the final OK was what closed the board; an earlier close would have left part of
    // the script unplayed.
    EXPECT_TRUE(run.g.host.ScriptFinished());
  }
}

TEST(SelectionBoards, AnArrowShowsPressedUntilTheReleaseWithTheCursorHidden) {
  // Arrow slots are colour 10 + slot: 1 previous up, 2 next up, 3 previous pressed, 4 next pressed.
  for (const bool forward : {false, true}) {
    SCOPED_TRACE(forward ? "next" : "previous");
    test::ScriptedGame g;
    test::WriteBoardFixtures(g.dir());
    g.host.Play(std::string(forward ? kNext : kPrevious) + kOk);
    const int x = forward ? 437 : 402;
    std::vector<int> whileHeld;
    g.host.onRead = [&](const MouseState& m) {
      // The height limit keeps the OK click at y 285 out of the samples, since the arrows are
      // clicked at 240 and 250. Reads with the cursor still visible are skipped too.
      if (m.buttons != 0 && m.y < 270 && !g.host.CursorVisible())
        whileHeld.push_back(g.game->display.GetPixel(x, 233));
    };
    RunSelectionBoard(*g, kSelectionBoards[1]);
    // Without this, an empty list would pass the next check, as zero matches equal zero samples.
    ASSERT_FALSE(whileHeld.empty());
    EXPECT_EQ(std::count(whileHeld.begin(), whileHeld.end(), forward ? 14 : 13),
              static_cast<long>(whileHeld.size()));
    EXPECT_EQ(g.game->display.GetPixel(x, 233), forward ? 12 : 11);
  }
}

// An odd number of clicks leaves variant 1 and an even number 0. Boards 4 and 5 have no switch, so
// clicks there change nothing and the panel's colour stays.
TEST(SelectionBoards, TheSwitchFlipsTheVariantOnBoardsThatHaveOne) {
  struct Case {
    int board;
    int clicks;
    int variant;
    int shown;  // at the switch place
  } cases[] = {
      {2, 1, 1, kSwitchAtOne},  {2, 2, 0, kSwitchAtZero}, {3, 3, 1, kSwitchAtOne}, {6, 5, 1, kSwitchAtOne},
      {6, 4, 0, kSwitchAtZero}, {4, 3, 0, kPanel},        {5, 1, 0, kPanel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("board " + std::to_string(c.board) + ", " + std::to_string(c.clicks) + " clicks");
    BoardRun run(c.board, Times(c.clicks, kSwitch) + kNext + kOk);
    const FaceSelection& s = run.g.game->faceSelection;
    // Boards 4 and 5 fall through to board 6's variant, which must still be 0.
    const int variant = c.board == 2 ? s.board2Variant : c.board == 3 ? s.board3Variant : s.board6Variant;
    EXPECT_EQ(variant, c.variant);
    EXPECT_EQ(run.screen().GetPixel(402, 204), c.shown);
    EXPECT_EQ(run.choice(), 2);  // the switch does not turn the carousel
    if (c.board == 4 || c.board == 5) {
      EXPECT_EQ(s.board2Variant + s.board3Variant + s.board6Variant, 0);
      const std::string n = std::to_string(c.board);
      std::vector<std::string> opened;
      for (const auto& line : run.g.host.trace)
        if (line.rfind("open ", 0) == 0) opened.push_back(line.substr(5));
      // The exact list also shows that a board without a switch opens no C picture of its own.
      EXPECT_EQ(opened, (std::vector<std::string>{"BOARD" + n + "A.SPR", "BOARD" + n + "B.SPR", "BOARD2D.SPR",
                                                  "BOARD" + n + ".SPR", "BOARD1C.SPR", "BOARD2X.SPR"}));
    }
  }
}

TEST(SelectionBoards, TheClosingPictureHoldsAtMost117Rows) {
  // At 117 rows the picture starting at row 183 ends on row 299; one row more must raise the
  // subscript error.
  for (const auto& [rows, fits] : {std::pair{117, true}, {118, false}}) {
    test::ScriptedGame g;
    test::WriteBoardFixtures(g.dir());
    // Must follow WriteBoardFixtures, so that this picture is the one the board finds.
    test::WriteFile(g.dir() / "BOARD2X.SPR", test::TextPictureFile(2, rows, 4));
    g.host.Play(kOk);
    try {
      RunSelectionBoard(*g, kSelectionBoards[0]);
      // Reached only if the board returned without an error, so each row count is checked on
      // whichever path it takes.
      EXPECT_TRUE(fits) << rows;
      EXPECT_EQ(g.game->display.GetPixel(169, 183 + rows - 1), 4) << rows;
    } catch (const GameError& e) {
      EXPECT_FALSE(fits) << rows;
      EXPECT_EQ(e.kind(), ErrorKind::SubscriptOutOfRange) << rows;
    }
  }
}

// Every hot spot of every board, on its edges and one pixel beyond: a press then OK. What a press took shows
// in the choice, the variant, and whether the OK after it was still needed.
TEST(SelectionBoard, EveryHotSpotTakesOnItsEdgesAndNothingBeyond) {
  using Outcome = std::tuple<bool, int, int>;  // the OK still needed, the choice, the variant
  struct Spot {
    const char* name;
    test::HotSpotRect rect;
    Outcome took;
  };
  // What a miss leaves: the trailing OK closes the board with choice 1 and variant 0. Probes just
  // outside one spot must not fall in another; the arrows cover x 403..432 and 438..467, so 433
  // and 437 lie in the gap.
  const Outcome nothing{true, 1, 0};
  const Spot spots[] = {
      {"OK", {404, 281, 61, 12}, {false, 1, 0}},
      {"previous arrow", {403, 234, 30, 27}, {true, 5, 0}},
      {"next arrow", {438, 234, 30, 27}, {true, 2, 0}},
      {"variant switch", {403, 206, 63, 13}, {true, 1, 1}},
  };
  for (int number = 2; number <= 6; ++number) {
    const bool hasSwitch = number != 4 && number != 5;
    for (const Spot& spot : spots) {
      for (const test::Probe& p : test::EdgeProbes(spot.rect)) {
        // If the first click already closes the board, the trailing OK stays unplayed and
        // ScriptFinished is false. That is how a hit on OK is told from a miss, as both store
        // choice 1.
        const std::string script = "click " + std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 1\n" + kOk;
        BoardRun run(number, script);
        const FaceSelection& f = run.g.game->faceSelection;
        // The variant pointer is tested before use because boards 4 and 5 have none; they report
        // 0.
        const Outcome got{run.g.host.ScriptFinished(), run.choice(),
                          run.board.variantField ? f.*run.board.variantField : 0};
        // On boards 4 and 5 even a probe inside the switch's place must do nothing.
        const bool takes = p.inside && (hasSwitch || std::string(spot.name) != "variant switch");
        EXPECT_EQ(got, takes ? spot.took : nothing)
            << "board " << number << ", " << spot.name << ", " << p.where << " (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

}  // namespace
}  // namespace ri3
