/*
 * Runs the logo and intro scenes on a test host and checks the state they leave behind. Colours
 * live in two places that may disagree, the display's registers and game.currentPalette, so the
 * tests read both; the intro also fills game.targetPalette. The two whole scenes need the files of
 * a SceneDataDir, built before the TestGame that takes its path, while the flare runs without one.
 */
#include "scenes/logo_intro.hpp"

#include <gtest/gtest.h>

#include "gfx/palette_schemes.hpp"

#include "tests/support/scene_data_dir.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

using test::SceneDataDir;
using test::TestGame;

constexpr Rgb6 kWhite{63, 63, 63}, kBlack{0, 0, 0};

TEST(LogoScene, FlareLeavesEntryZeroAlone) {
  TestGame g;
  Game& game = *g;
  game.currentPalette.red[0] = 5;  // entry 0 stays whatever it holds
  game.currentPalette.green[3] = 63;
  game.currentPalette.blue[9] = 40;
  // Register 0 is black while the record holds red 5, so a flare that sent entry 0 to the display
  // would fail the check below.
  game.display.WriteRegister(0, 0, 0, 0);
  FlareToWhite(game);
  EXPECT_EQ(game.display.ReadRegister(0), kBlack);
  EXPECT_EQ(game.currentPalette.red[0], 5);
  for (int i = 1; i < 16; ++i) {
    EXPECT_EQ(game.display.ReadRegister(i), kWhite) << i;
    EXPECT_EQ(game.currentPalette.red[static_cast<std::size_t>(i)], 63) << i;
  }
  // The whole list is compared, so one wait more or one of another length fails.
  EXPECT_EQ(g.host.waits, std::vector<std::uint32_t>(126, 30000));
}

TEST(LogoScene, EndsBlackWithTheFlaredColoursRecorded) {
  SceneDataDir data;
  TestGame g{data.path()};
  Game& game = *g;
  RunLogoScene(game);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(game.display.ReadRegister(i), kBlack) << i;
  EXPECT_EQ(game.currentPalette.red[0], 0);
  EXPECT_EQ(game.currentPalette.blue[0], 0);
  for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(game.currentPalette.green[i], 63) << i;
  EXPECT_EQ(game.display.GetPixel(0, 190), 1);  // the band
  EXPECT_EQ(game.display.GetPixel(639, 273), 1);
  // Row 273 is the band's last; 274 is background again.
  EXPECT_EQ(game.display.GetPixel(0, 274), 0);
  EXPECT_EQ(game.display.GetPixel(175, 200), 2);  // the fixture's logo colour
}

TEST(IntroScene, ItsLinesAreTheSpacedTitleAndCredit) {
  EXPECT_EQ(kSpacedTitle, "M I R A V E L L O   3   p l u s");
  EXPECT_EQ(kSpacedCredit, "P r e s e n t   b y   Q O L M");
}

TEST(IntroScene, EndsWhiteWithSchemeThreeAsTarget) {
  SceneDataDir data;
  TestGame g{data.path()};
  Game& game = *g;
  RunIntroScene(game);
  // The loop starts at 0: this scene ends with entry 0 white too, which FlareToWhite alone leaves
  // untouched.
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(game.display.ReadRegister(static_cast<int>(i)), kWhite) << i;
    EXPECT_EQ(game.currentPalette.red[i], 63) << i;
    EXPECT_EQ(game.targetPalette.red[i], kScheme3[i].red) << i;
    EXPECT_EQ(game.targetPalette.green[i], kScheme3[i].green) << i;
    EXPECT_EQ(game.targetPalette.blue[i], kScheme3[i].blue) << i;
  }
  // The wide boxes leave only full-width lines.
  for (int x : {0, 639}) {
    EXPECT_EQ(game.display.GetPixel(x, 181), 10);
    EXPECT_EQ(game.display.GetPixel(x, 275), 10);
    EXPECT_EQ(game.display.GetPixel(x, 188), 11);
    EXPECT_EQ(game.display.GetPixel(x, 230), 12);
  }
  EXPECT_EQ(game.display.GetPixel(0, 183), 0);
  EXPECT_EQ(test::OpenedFiles(g.host.trace), std::vector<std::string>{"MV3.SPR"});
}

}  // namespace
}  // namespace ri3
