#include "gfx/text_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/errors.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;
using test::TextPictureFile;

// Records, at every wait, which pixels of the top-left 40x40 have changed since the previous wait.
struct PassGame : test::TestGame {
  std::vector<std::vector<std::pair<int, int>>> passes;  // changed (x, y) per pass
  PassGame() {
    host.onWait = [this] {
      const Display& screen = game->display;
      std::vector<std::pair<int, int>> changed;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          if (screen.GetPixel(x, y) != last_[static_cast<std::size_t>(y * 40 + x)]) {
            changed.emplace_back(x, y);
            last_[static_cast<std::size_t>(y * 40 + x)] = static_cast<std::uint8_t>(screen.GetPixel(x, y));
          }
      passes.push_back(changed);
    };
  }

 private:
  std::array<std::uint8_t, 1600> last_{};
};

class TextPictures : public ::testing::Test {
 protected:
  test::TestGame g_;
};

TEST_F(TextPictures, ReadingFillsWidthHeightAndRowsAndStopsAfterTheRows) {
  // Leading blanks go, later blanks stay, the extra row and the extra character are never used.
  test::WriteFile(g_.At("board2x.spr"),
                  TextPictureFile({" 3", "2", "dsf", std::string("e\0 sdd", 6), "nope"}));
  std::vector<std::string> lines(10, "old");
  ReadTextPicture(*g_, "BOARD2X.SPR", lines);
  EXPECT_EQ(g_.host.trace.back(), "open BOARD2X.SPR");
  EXPECT_EQ(lines[0], "3");
  EXPECT_EQ(lines[1], "2");
  EXPECT_EQ(lines[2], "dsf");
  EXPECT_EQ(lines[3], "e sdd");
  EXPECT_EQ(lines[4], "old");
  DissolveTextPicture(*g_, 0, 0, lines, 0);
  const Display& s = g_.game->display;
  EXPECT_EQ(std::vector<int>({s.GetPixel(0, 0), s.GetPixel(1, 0), s.GetPixel(2, 0), s.GetPixel(3, 0)}),
            (std::vector<int>{0, 15, 2, 0}));
  EXPECT_EQ(
      std::vector<int>({s.GetPixel(0, 1), s.GetPixel(1, 1), s.GetPixel(2, 1), s.GetPixel(3, 1)}),
      (std::vector<int>{1, 15, 15, 0}));  // a blank (colour -68) is drawn as 15, the 4th character not at all
}

TEST_F(TextPictures, TheHeaderMustMatchExactlyButItsNulIsOptional) {
  struct Case {
    std::string file;
    bool accepted;
  };
  const Case cases[] = {
      {TextPictureFile({"1", "1", "s"}).substr(1), true},  // header line without its NUL
      {TextPictureFile({"1", "1", "s"}, "Picture for TARVO+. \x1b"), false},
      {TextPictureFile({"1", "1", "s"}, "Picture for TARVO+."), false},
      {TextPictureFile({"1", "1", "s"}, "picture for TARVO+.\x1b"), false},
  };
  for (const Case& c : cases) {
    test::WriteFile(g_.At("P.SPR"), c.file);
    std::vector<std::string> lines(5, "x");
    ReadTextPicture(*g_, "P.SPR", lines);
    EXPECT_EQ(lines[2], c.accepted ? "s" : "x") << c.file;
    EXPECT_EQ(lines[0], c.accepted ? "1" : "x");
  }
}

TEST_F(TextPictures, ReadingFaults) {
  std::vector<std::string> rows(300, "dddd");
  rows.insert(rows.begin(), {" 4", " 300"});
  test::WriteFile(g_.At("TALL.SPR"), TextPictureFile(rows));
  test::WriteFile(g_.At("SHORT.SPR"), TextPictureFile({" 4", " 3", "dddd", "dddd"}));
  test::WriteFile(g_.At("EMPTY.SPR"), "");
  struct Case {
    const char* name;
    std::size_t arraySize;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"TALL.SPR", 170, ErrorKind::SubscriptOutOfRange},  // 300 rows in an array of 0..169
      {"TALL.SPR", 301, ErrorKind::SubscriptOutOfRange},  // needs 0..301
      {"SHORT.SPR", 10, ErrorKind::InputPastEnd},         // three rows announced, two there
      {"EMPTY.SPR", 10, ErrorKind::InputPastEnd},
      {"SHORT.SPR", 1, ErrorKind::SubscriptOutOfRange},  // no room even for the height
      {"MISSING.SPR", 10, ErrorKind::FileNotFound},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines(c.arraySize, "old");
    try {
      ReadTextPicture(*g_, c.name, lines);
      ADD_FAILURE() << c.name << " accepted";
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.detail();
      EXPECT_NE(e.detail().find(c.name), std::string::npos) << e.detail();
    }
  }
  std::vector<std::string> fits(302);
  ReadTextPicture(*g_, "TALL.SPR", fits);
  EXPECT_EQ(fits[301], "dddd");
}

TEST(Dissolve, PassesSpiralInwardsOverTheFiveByFiveGrid) {
  PassGame g;
  Game& game = *g;
  // A 5x5 picture of colour 1: each pass sets exactly one pixel, the pass's phase.
  std::vector<std::string> lines{"5", "5", "eeeee", "eeeee", "eeeee", "eeeee", "eeeee"};
  DissolveTextPicture(game, 0, 0, lines, 1);
  const std::vector<std::pair<int, int>> spiral = {
      {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {1, 4}, {0, 4},
      {0, 3}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {2, 2}};
  ASSERT_EQ(g.passes.size(), 25u);
  for (std::size_t p = 0; p < 25; ++p)
    EXPECT_EQ(g.passes[p], (std::vector<std::pair<int, int>>{spiral[p]})) << "pass " << p + 1;
}

TEST(Dissolve, SevenByThreeFollowsThePhasesAndSetsEveryPixelOnce) {
  PassGame g;
  Game& game = *g;
  std::vector<std::string> lines{" 7", " 3", "efghijk", "efghijk", "efghijk"};
  DissolveTextPicture(game, 0, 0, lines, 30);
  using P = std::vector<std::pair<int, int>>;
  ASSERT_EQ(g.passes.size(), 25u);
  EXPECT_EQ(g.passes[0], (P{{0, 0}, {5, 0}}));
  EXPECT_EQ(g.passes[2], (P{{2, 0}}));
  EXPECT_EQ(g.passes[24], (P{{2, 2}}));
  EXPECT_EQ(g.passes[8], P{});  // phase (4, 4): no such row
  std::size_t total = 0;
  for (const auto& p : g.passes) total += p.size();
  EXPECT_EQ(total, 21u);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 7; ++c) EXPECT_EQ(game.display.GetPixel(c, r), c + 1);
  EXPECT_EQ(g.host.waits, std::vector<std::uint32_t>(25, 30));
}

TEST(Dissolve, ColoursOffTheScaleAreFifteenAndOffScreenPixelsAreSkipped) {
  test::TestGame g;
  std::vector<std::string> lines{"3", "2", "tsd",
                                 "\x7f"
                                 "cd"};
  DissolveTextPicture(*g, 638, 479, lines, 0);
  const Display& s = g.game->display;
  EXPECT_EQ(s.GetPixel(638, 479), 15);  // "t" is colour 16
  EXPECT_EQ(s.GetPixel(639, 479), 15);
  DissolveTextPicture(*g, -1, 0, lines, 0);
  EXPECT_EQ(s.GetPixel(0, 0), 15);
  EXPECT_EQ(s.GetPixel(1, 0), 0);
  EXPECT_EQ(s.GetPixel(0, 1), 15);    // "c" is colour -1
  EXPECT_TRUE(g.host.waits.empty());  // delay 0: no pause between the passes
}

TEST(Dissolve, AShortRowStopsAtItsFirstMissingCharacterWithTheEarlierPassesDrawn) {
  PassGame g;
  Game& game = *g;
  // Row 1 holds 2 of 7 characters: passes 1..5 (row phase 0) draw row 0, pass 6 reaches (4, 1).
  std::vector<std::string> lines{"7", "3", "fffffff", "ff", "fffffff"};
  try {
    DissolveTextPicture(game, 0, 0, lines, 10, "BOARD1X.SPR");
    FAIL() << "no error";
  } catch (const GameError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::IllegalFunctionCall);
    EXPECT_NE(e.detail().find("BOARD1X.SPR"), std::string::npos);
  }
  EXPECT_EQ(g.host.waits.size(), 5u);
  for (int c = 0; c < 7; ++c) EXPECT_EQ(game.display.GetPixel(c, 0), 2);
  EXPECT_EQ(game.display.GetPixel(0, 1), 0);
}

TEST(Dissolve, AnEmptyArrayDrawsNothingYetWaitsTwentyFiveTimes) {
  test::TestGame g;
  std::vector<std::string> lines(170);
  DissolveTextPicture(*g, 0, 0, lines, 100);
  EXPECT_EQ(g.host.waits.size(), 25u);
  EXPECT_TRUE(std::all_of(g.game->display.pixels().begin(), g.game->display.pixels().end(),
                          [](auto p) { return p == 0; }));
  // Rows are looked up only where a column of the width is drawn: width 0 with a huge height draws nothing.
  g.host.waits.clear();
  DissolveTextPicture(*g, 0, 0, std::vector<std::string>{"0", "2000000000"}, 100);
  EXPECT_EQ(g.host.waits.size(), 25u);
  // A height beyond the array is refused rather than read past its end.
  std::vector<std::string> tall{"1", "5", "d", "d"};
  try {
    DissolveTextPicture(*g, 0, 0, tall, 0);
    FAIL() << "no error";
  } catch (const GameError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::SubscriptOutOfRange);
  }
}

}  // namespace
}  // namespace ri3
