/*
 * Runs palette schemes and fades on a test game and checks which of three states each call
 * changes: the current palette (the record), the target palette and the sixteen display registers.
 * Schemes change the record alone. Fades are watched through the host's wait callback, which
 * copies the registers after each step, so a test can look up any step by its index. A fade that
 * does not wait leaves nothing there, and its result is read from the display itself.
 */
#include "gfx/palette_effects.hpp"

#include <gtest/gtest.h>

#include "gfx/palette.hpp"
#include "gfx/palette_schemes.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

// Records the sixteen registers and the number of register writes at every wait, i.e. after every step.
struct StepGame : test::TestGame {
  // shown[s][i] is register i after step s, counted from 0. The counts in writes run on from
  // before the fade, so tests subtract a count taken first.
  std::vector<std::array<Rgb6, 16>> shown;
  std::vector<std::uint64_t> writes;
  // The callback holds this object's address, so a StepGame must stay where it was built.
  StepGame() {
    host.onWait = [this] {
      shown.push_back(game->display.registers());
      writes.push_back(game->display.registerWrites());
    };
  }
};

Rgb6 C(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}
// A palette keeps its channels in three separate arrays; this gathers one entry so it can be
// compared with a register.
Rgb6 Entry(const Palette& p, int i) {
  const auto k = static_cast<std::size_t>(i);
  return C(p.red[k], p.green[k], p.blue[k]);
}

TEST(PaletteSchemes, SchemesGoToTheRecordOnly) {
  test::TestGame g;
  const auto registers = g.game->display.registers();
  const Palette target = g.game->targetPalette;
  struct Case {
    int scheme, index;
    Rgb6 colour;
  };
  for (const Case& c : {Case{3, 9, C(63, 49, 37)}, Case{3, 6, C(38, 33, 39)}, Case{2, 8, C(4, 14, 22)},
                        Case{2, 14, C(46, 55, 62)}, Case{4, 1, C(29, 0, 0)}, Case{4, 13, C(63, 55, 46)},
                        Case{4, 15, C(63, 63, 63)}}) {
    SetPaletteScheme(*g, c.scheme);
    EXPECT_EQ(Entry(g.game->currentPalette, c.index), c.colour) << c.scheme << "/" << c.index;
    EXPECT_EQ(Entry(g.game->currentPalette, 0), C(0, 0, 0));
  }
  EXPECT_EQ(g.game->display.registers(), registers);
  EXPECT_EQ(g.game->targetPalette, target);
  const Palette before = g.game->currentPalette;
  // Numbers other than 2, 3 and 4 must leave the record alone; it still holds scheme 4 from the
  // last case above.
  for (int other : {0, 1, 5, -2}) SetPaletteScheme(*g, other);
  EXPECT_EQ(g.game->currentPalette, before);
}

// Each scheme puts its sixteen colours whole into the record, over whatever was there; the colours
// themselves are checked against the golden pictures that show them (DataTables.TheSchemesAre...).
TEST(PaletteSchemes, EverySchemeTakesEveryEntryOfTheRecord) {
  for (const auto& [scheme, colours] : {std::pair{2, &kScheme2}, {3, &kScheme3}, {4, &kScheme4}}) {
    test::TestGame g;
    for (int i = 0; i < 16; ++i) SetColour(*g, i, 7, 7, 7, false);  // something else
    SetPaletteScheme(*g, scheme);
    for (int i = 0; i < 16; ++i) {
      const Rgb6& want = (*colours)[static_cast<std::size_t>(i)];
      EXPECT_EQ(Entry(g.game->currentPalette, i), C(want.red, want.green, want.blue))
          << "scheme " << scheme << " index " << i;
    }
  }
}

TEST(PaletteEffects, FadeInScalesEachEntryByLevelOverSixtyThree) {
  StepGame g;
  // Without apply only the record gets these colours, so the fade can find them nowhere but there.
  SetColour(*g, 1, 32, 0, 63, false);
  SetColour(*g, 15, 63, 63, 63, false);
  const Palette record = g.game->currentPalette;
  const auto writesBefore = g.game->display.registerWrites();
  FadeIn(*g, 1);
  ASSERT_EQ(g.shown.size(), 64u);  // levels 0..63, one wait each
  EXPECT_EQ(g.shown[0][1], C(0, 0, 0));
  // Products are rounded to nearest, not cut off: at level 1, 32 * 1 / 63 is 0.51 and gives 1. At
  // level 32, 32 * 32 / 63 is 16.25 and gives 16.
  EXPECT_EQ(g.shown[1][1], C(1, 0, 1));
  EXPECT_EQ(g.shown[32][1], C(16, 0, 32));
  EXPECT_EQ(g.shown[63][1], C(32, 0, 63));
  EXPECT_EQ(g.shown[31][15], C(31, 31, 31));
  // Each step writes all sixteen registers before its wait, black entries included, so step 0 ends
  // at 16 writes and step 63 at 1024.
  for (std::size_t s = 0; s < 64; ++s) EXPECT_EQ(g.writes[s] - writesBefore, 16 * (s + 1));
  EXPECT_EQ(g.game->currentPalette, record);
}

TEST(PaletteEffects, FadeOutBlacksOutAndFadeInBringsTheSameColoursBack) {
  StepGame g;
  SetColour(*g, 4, 10, 20, 30, true);
  SetColour(*g, 9, 63, 1, 2, true);
  const Palette record = g.game->currentPalette;
  const auto shownAtStart = g.game->display.registers();
  FadeOut(*g, 5000);
  ASSERT_EQ(g.shown.size(), 64u);
  EXPECT_EQ(g.shown[0][4], C(10, 20, 30));  // the first step shows the full colours
  // Step 62 is level 1: 63 gives 1, while 1/63 and 2/63 round to 0.
  EXPECT_EQ(g.shown[62][9], C(1, 0, 0));
  for (const Rgb6& c : g.game->display.registers()) EXPECT_EQ(c, C(0, 0, 0));
  EXPECT_EQ(g.game->currentPalette, record);
  // The registers are all black by now, so the colours can only come back from the record, which
  // the fade out left whole.
  FadeIn(*g, 0);
  EXPECT_EQ(g.game->display.registers()[4], shownAtStart[4]);
  EXPECT_EQ(g.game->display.registers()[9], shownAtStart[9]);
  EXPECT_EQ(g.host.waits.size(), 64u);  // delay 0 does not wait
}

TEST(PaletteEffects, FadeToColourSavesWhatIsShownAndEndsOnTheColour) {
  StepGame g;
  // Every channel stays within 0..63: at i = 15 red is 60 and green 3.
  for (int i = 0; i < 16; ++i) SetColour(*g, i, i * 4, 63 - i * 4, i % 2 ? 63 : 0, true);
  // Register 3 keeps 12, 51, 63 while the record says black. The saved target must hold the
  // former, and the first step must be 1, 1, 1 rather than 13, 52, 63.
  SetColour(*g, 3, 0, 0, 0, false);  // the record may differ from what is shown
  const auto shown = g.game->display.registers();
  FadeToColour(*g, 63, 63, 63, 30000);
  EXPECT_EQ(g.shown.size(), 63u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Entry(g.game->targetPalette, i), shown[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(Entry(g.game->currentPalette, i), C(63, 63, 63)) << i;
    EXPECT_EQ(g.game->display.registers()[static_cast<std::size_t>(i)], C(63, 63, 63)) << i;
  }
  EXPECT_EQ(g.shown[0][3], C(1, 1, 1));  // the fade starts from the record, not from the register
}

TEST(PaletteEffects, FadeToTargetMovesOneUnitPerStepAndAlwaysTakesSixtyThreeSteps) {
  StepGame g;
  SetColour(*g, 2, 20, 40, 5, false);
  SetTargetColour(*g, 2, 30, 40, 0);  // red 10 units away, blue 5
  const auto writesBefore = g.game->display.registerWrites();
  FadeToTarget(*g, 7);
  ASSERT_EQ(g.shown.size(), 63u);
  // After step s red is 20 + (s + 1) until it reaches 30 at s = 9, and blue is 5 - (s + 1) until
  // it reaches 0 at s = 4. Each channel stops by itself.
  EXPECT_EQ(g.shown[0][2], C(21, 40, 4));
  EXPECT_EQ(g.shown[4][2], C(25, 40, 0));
  EXPECT_EQ(g.shown[8][2], C(29, 40, 0));
  for (std::size_t s = 9; s < 63; ++s) EXPECT_EQ(g.shown[s][2], C(30, 40, 0)) << s;
  EXPECT_EQ(g.game->display.registerWrites() - writesBefore, 63u * 16u);
  EXPECT_EQ(Entry(g.game->currentPalette, 2), C(30, 40, 0));

  // Already there: still 63 steps of sixteen writes and a wait.
  StepGame same;
  same.game->targetPalette = same.game->currentPalette;
  const auto w = same.game->display.registerWrites();
  FadeToTarget(*same, 1);
  EXPECT_EQ(same.host.waits.size(), 63u);
  EXPECT_EQ(same.game->display.registerWrites() - w, 63u * 16u);
}

}  // namespace
}  // namespace ri3
