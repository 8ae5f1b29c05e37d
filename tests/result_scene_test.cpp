#include "scenes/result_scene.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/game.hpp"
#include "tests/support/scene_data_dir.hpp"
#include "tests/support/system_converter.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

using test::SceneDataDir;
using test::TestGame;

TEST(Credits, LinesKeepTheirLengthsAndSyllableAlignment) {
  const std::size_t lengths[16] = {20, 0, 16, 30, 30, 30, 30, 46, 58, 39, 0, 15, 27, 42, 31, 19};
  const auto& lines = CreditLines();
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i + 1;
    EXPECT_TRUE(SyllablesOnOddBytes(lines[i])) << "line " << i + 1;
  }
  // Each role's name is three syllables from byte 25.
  for (std::size_t i = 3; i <= 7; ++i) {
    for (std::size_t b = 24; b < 30; b += 2) EXPECT_NE(lines[i][b] & 0x80, 0) << "line " << i + 1;
    EXPECT_EQ(lines[i][23], ' ');
  }
  EXPECT_EQ(lines[0], "    <<< Qolmaven >>>");
  EXPECT_EQ(lines[11], "--- 2. LAST ---");
}

// Every line whole, byte for byte, as the system writes its text in Johab. The names in lines 4 to 8 and 13
// and the club in line 8 are this version's own; the rest is the credit as it stands.
TEST(Credits, EveryLineIsItsTextByteForByte) {
  const std::string lines[16] = {
      "    <<< Qolmaven >>>",
      "",
      "--- 1. STAFF ---",
      "  Director ............ 문가람",
      "  Graphics ............ 채이솔",
      "  Programming ......... 서하늘",
      "  Testing ............. 도윤재",
      "  Special Thanks ...... 한별우, 은하수  동호회",
      "                        그리고, 도움을  주신  모든  분들께",
      "                        감사  드립니다.",
      "",
      "--- 2. LAST ---",
      "  안녕하세요. 문가람입니다.",
      "  비록  게임이라고  하긴  뭐한  게임이지만",
      "  그래도, 재미있게  즐겨주세요.",
      "  그럼. 감사합니다.",
  };
  const auto& credits = CreditLines();
  for (std::size_t i = 0; i < 16; ++i) {
    const std::string want = test::SystemJohab(lines[i]);
    EXPECT_EQ(std::string(credits[i]), want) << "line " << i + 1 << ": " << lines[i];
  }
}

TEST(Credits, AlignmentCheckCatchesASplitSyllable) {
  EXPECT_TRUE(SyllablesOnOddBytes("\x88\x61 A"));
  EXPECT_FALSE(SyllablesOnOddBytes(" \x88\x61"));
  EXPECT_FALSE(SyllablesOnOddBytes("\x88"));
}

// Every Latin glyph a solid block: each character sets columns 1..7 of its cell, rows 0..15.
struct WatchedGame : TestGame {
  WatchedGame() { game->latinFont.fill(0xFF); }
};

// The colour of byte b's glyph on line n (a pixel inside the cell, clear of the shadow).
int ByteColour(const Game& game, int n, int b) {
  return game.display.GetPixel(8 * b + 80 + 1, 25 * n + 20);
}

TEST(Credits, TypingCoolsEachPieceThroughTheTrail) {
  WatchedGame g;
  Game& game = *g;
  std::vector<std::array<int, 8>> steps;  // colours of bytes 1..8 at each typing step
  g.host.onWait = [&] {
    if (g.host.waits.back() != 10000) return;
    std::array<int, 8> colours{};
    for (int b = 1; b <= 8; ++b) colours[static_cast<std::size_t>(b - 1)] = ByteColour(game, 5, b);
    steps.push_back(colours);
  };
  TypeCreditLine(game, 5, "abcdefgh");
  ASSERT_EQ(steps.size(), 7u);  // R = 1, 3, ..., 13 <= L + 6
  EXPECT_EQ(steps[0], (std::array{4, 4, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(steps[1], (std::array{3, 3, 4, 4, 0, 0, 0, 0}));
  EXPECT_EQ(steps[2], (std::array{2, 2, 3, 3, 4, 4, 0, 0}));
  EXPECT_EQ(steps[3], (std::array{1, 1, 2, 2, 3, 3, 4, 4}));
  EXPECT_EQ(steps[6], (std::array{1, 1, 1, 1, 1, 1, 1, 1}));
  // The shadow in 6 shows one row below each glyph.
  EXPECT_EQ(game.display.GetPixel(8 * 1 + 80 + 3, 25 * 5 + 36), 6);
  // Three blinks of the cursor after the line: on in 3, off in 0, each half 60 ms.
  std::vector<std::uint32_t> tail(g.host.waits.end() - 12, g.host.waits.end());
  EXPECT_EQ(tail, std::vector<std::uint32_t>(12, 30000));
}

TEST(Credits, LineEndsInItsColour) {
  const struct {
    int n;
    const char* text;
    int lastColour;
    bool lastShadowed;
  } cases[] = {
      {1, "abcd", 4, true},    // no trail
      {3, "abcde", 3, false},  // a heading cools to 3; its odd last byte is never bright
      {12, "abcd", 3, true},  {5, "abcde", 1, false}, {16, "abcdef", 1, true},
  };
  for (const auto& c : cases) {
    WatchedGame g;
    Game& game = *g;
    TypeCreditLine(game, c.n, c.text);
    const int length = static_cast<int>(std::string_view(c.text).size());
    for (int b = 1; b <= length; ++b)
      EXPECT_EQ(ByteColour(game, c.n, b), c.lastColour) << c.n << " byte " << b;
    const int shadow = game.display.GetPixel(8 * length + 80 + 3, 25 * c.n + 36);
    EXPECT_EQ(shadow, c.lastShadowed ? 6 : 0) << c.n;
    EXPECT_EQ(game.display.GetPixel(8 * length + 88 + 3, 25 * c.n + 20), 0)
        << "cursor left off, line " << c.n;
  }
}

TEST(Credits, EmptyLineStillTakesThreeStepsAndBlinks) {
  WatchedGame g;
  int cursorShown = 0;
  g.host.onWait = [&] { cursorShown += g.game->display.GetPixel(8 * 0 + 88 + 3, 25 * 2 + 20) == 3; };
  TypeCreditLine(*g, 2, "");
  std::vector<std::uint32_t> waits(3, 10000);
  waits.insert(waits.end(), 12, 30000);
  EXPECT_EQ(g.host.waits, waits);
  EXPECT_EQ(cursorShown, 6);  // two waits in each of three blinks
}

// Animation banks whose frames tell apart: ANI3 slot s has colour s, ANI6 slot s colour 10 + s.
void PutAnimation(const SceneDataDir& data) {
  const int colours[] = {0, 6, 0, 10};
  for (std::size_t i = 0; i < kLoopBanks.size(); ++i) {
    const BankFormat& bank = kLoopBanks[i];
    data.Put(std::string(bank.name), test::BankFile(bank.n, bank.k, 10, 10, colours[i]));
  }
}

TEST(ResultLoop, HeldButtonEndsItAfterTheFirstFrame) {
  SceneDataDir data;
  PutAnimation(data);
  TestGame g{data.path()};
  g.host.mouse = {1, 100, 100};
  PlayResultLoop(*g);
  const Display& d = g.game->display;
  EXPECT_EQ(d.GetPixel(500, 340), 1);
  EXPECT_EQ(d.GetPixel(509, 349), 1);
  EXPECT_EQ(d.GetPixel(510, 340), 0);
  EXPECT_EQ(g.host.mouseReads, 1);
  EXPECT_TRUE(g.host.waits.empty());
}

TEST(ResultLoop, GoesForwardTwentyThreeFramesAndBack) {
  SceneDataDir data;
  PutAnimation(data);
  TestGame g{data.path()};
  for (int i = 0; i < 45; ++i) g.host.mouseQueue.push_back({0, 0, 0});
  g.host.mouseQueue.push_back({2, 0, 0});
  PlayResultLoop(*g);
  const Display& d = g.game->display;
  EXPECT_EQ(g.host.mouseReads, 46);
  EXPECT_EQ(g.host.waits, std::vector<std::uint32_t>(45, 30000));
  // The first back frame repeats ANI6 slot 5 one pixel further on, at 523; the last is ANI3 slot 1 at 501.
  EXPECT_EQ(d.GetPixel(532, 340), 15);
  EXPECT_EQ(d.GetPixel(533, 340), 0);
  EXPECT_EQ(d.GetPixel(500, 340), 1);
  EXPECT_EQ(d.GetPixel(510, 340), 1);
  EXPECT_EQ(d.GetPixel(511, 340), 2);  // left by ANI3 slot 2 at 502
}

TEST(ResultAnimation, EndsOnTheCreditColoursWithTheEmblemLit) {
  SceneDataDir data;
  TestGame g{data.path()};
  Game& game = *g;
  g.host.mouse = {1, 0, 0};
  RunResultAnimation(game);
  // The palette the scene declares (its colours checked against the golden credit screen in
  // DataTables.TheSchemesAre...), with entries 0 and 5 too: black, and the emblem risen to white.
  EXPECT_EQ(kCreditsPalette[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(kCreditsPalette[static_cast<std::size_t>(kEmblemColour)], (Rgb6{63, 63, 63}));
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(game.display.ReadRegister(static_cast<int>(i)), kCreditsPalette[i]) << i;
    EXPECT_EQ(game.currentPalette.red[i], kCreditsPalette[i].red) << i;
  }
  const Display& d = game.display;
  EXPECT_EQ(d.GetPixel(0, 0), 11);
  EXPECT_EQ(d.GetPixel(4, 240), 12);
  EXPECT_EQ(d.GetPixel(7, 240), 13);
  EXPECT_EQ(d.GetPixel(630, 470), 14);
  EXPECT_EQ(d.GetPixel(425, 435), 2);  // the fixture's emblem
  EXPECT_EQ(
      test::OpenedFiles(g.host.trace),
      (std::vector<std::string>{"ANI3.SPR", "ANI4.SPR", "ANI5.SPR", "ANI6.SPR", "CIRCLE.SPR", "QOLM.SPR"}));
}

}  // namespace
}  // namespace ri3
