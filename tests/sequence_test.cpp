// The scene sequence's own steps.

#include "app/sequence.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <new>
#include <set>
#include <string_view>

#include "core/errors.hpp"
#include "gfx/palette.hpp"
#include "tests/shared/fixture_data.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

using test::TestGame;

// Memory running out in a scene is one report line naming the scene, not "std::bad_alloc".
TEST(Sequence, MemoryRunningOutInASceneIsAReportNamingTheScene) {
  test::TestGame g;
  const SceneStep scene{"ShadedFace", [](Game&) { throw std::bad_alloc(); }};
  try {
    RunScene(*g, scene);
    FAIL();
  } catch (const RunEnd& e) {
    EXPECT_STREQ(e.what(), "out of memory in the scene ShadedFace");
    EXPECT_EQ(e.exitCode(), kExitError);
  }
  EXPECT_EQ(g.host.trace.back(), "begin ShadedFace");
  // Anywhere else: "out of memory", exit 2.
  try {
    throw std::bad_alloc();
  } catch (...) {
    const RunEnding ending = ReportRunEnding();
    EXPECT_EQ(ending.exitCode, kExitError);
    EXPECT_EQ(ending.line, "ri3plus: out of memory");
  }
}

TEST(Sequence, BlankColourRegistersWritesBlackAndLeavesThePalettes) {
  TestGame g;
  SetColour(*g, 4, 1, 2, 3, false);
  const auto writes = g.game->display.registerWrites();
  BlankColourRegisters(*g);
  EXPECT_EQ(g.game->display.registerWrites(), writes + 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g.game->display.ReadRegister(i), (Rgb6{0, 0, 0}));
  EXPECT_EQ(g.game->currentPalette.red[4], 1);
}

// The whole sequence up to the logo, on the small data set: when the logo begins, after the start-up checks
// set graphics mode with its default colours and the fonts loaded, every register is black.
TEST(Sequence, TheLogoBeginsOnBlackRegisters) {
  struct LogoBegins {};
  struct Host : test::TestHost {
    std::array<Rgb6, 16> atLogo{};
    void Trace(std::string_view event, std::string_view detail) override {
      test::TestHost::Trace(event, detail);
      if (event != "begin" || detail != "Logo") return;
      atLogo = display_->registers();
      throw LogoBegins{};
    }
  } host;
  TestGame g;
  g.game->host = &host;
  host.AttachDisplay(g.game->display);
  g.game->display.EnterTextMode();
  test::MakeFixtureDataSet(g.game->folders.data);
  EXPECT_THROW(RunGame(*g), LogoBegins);
  EXPECT_EQ(host.trace.front(), "begin StartupChecks");
  for (int i = 0; i < 16; ++i) EXPECT_EQ(host.atLogo[static_cast<std::size_t>(i)], (Rgb6{0, 0, 0})) << i;
}

// The names are a run's trace, the scene pictures' file names and the scene part of --shot-at NAME+SECONDS.
TEST(Sequence, EverySceneHasAProcedureAndANameOfItsOwnThatAFileNameAndAShotTimeCanHold) {
  std::set<std::string_view> names;
  for (const SceneStep& scene : SceneSequence()) {
    EXPECT_NE(scene.run, nullptr) << scene.name;
    EXPECT_TRUE(names.insert(scene.name).second) << scene.name << " twice";
    EXPECT_FALSE(scene.name.empty());
    for (const char c : scene.name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << scene.name;
  }
  EXPECT_EQ(SceneSequence().front().name, "StartupChecks");
  EXPECT_EQ(SceneSequence().back().name, "Farewell");
}

}  // namespace
}  // namespace ri3
