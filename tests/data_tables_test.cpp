// The game's declarations of its files and colours against the lists that must agree with them: the
// start-up checks' list of required files, the manifest's files, and the registers the game really shows
// the builder's palettes in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/sequence.hpp"
#include "app/startup_checks.hpp"
#include "gfx/palette_schemes.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/result_scene.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scenes.hpp"
#include "tests/support/scripted_game.hpp"
#include "tools/data_formats.hpp"
#include "tools/data_manifest.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

std::string Upper(std::string_view name) {
  std::string out;
  for (const char c : name) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The names of the builder's table but the fonts, which the font loader checks for itself.
std::set<std::string> PictureFilesOfTheTable() {
  std::set<std::string> names;
  for (const data::FileLimits& file : data::AllLimits())
    if (file.kind != data::FileKind::Font) {
      EXPECT_TRUE(names.insert(Upper(file.name)).second) << file.name;
    }
  return names;
}

TEST(DataTables, TheStartupChecksTestEveryFileTheScenesDeclare) {
  std::set<std::string> required;
  for (const std::string_view name : kRequiredFiles)
    EXPECT_TRUE(required.insert(Upper(name)).second) << name << " is tested twice";
  EXPECT_EQ(PictureFilesOfTheTable(), required);
}

TEST(DataTables, TheManifestMakesEveryFileOfTheTable) {
  const std::string text = test::ReadFile(fs::path(RI3_SOURCE_DIR) / "assets" / "manifest.txt");
  std::set<std::string> made;
  for (const data::Entry& e : data::ParseManifest(text, "manifest.txt").entries) made.insert(Upper(e.file));
  EXPECT_EQ(made, PictureFilesOfTheTable());
}

TEST(DataTables, EveryFileNamesAPaletteOfTheBuilder) {
  for (const data::FileLimits& file : data::AllLimits())
    if (file.kind != data::FileKind::Font) {
      EXPECT_NE(data::FindPalette(file.palette), nullptr) << file.name;
    }
}

// Records the registers as every scene ends.
class RegisterWatch : public test::ScriptedTestHost {
 public:
  void SceneEnded(std::string_view scene) override { shown[std::string(scene)] = display_->registers(); }
  void Watch(const Display& display) { display_ = &display; }
  std::map<std::string, std::array<Rgb6, 16>> shown;

 private:
  const Display* display_ = nullptr;
};

// A whole run on the built data set, in this process: the colours the boards and the credits end in are the
// palettes the builder maps their art into.
TEST(DataTables, TheBuildersPalettesAreTheColoursTheGameShows) {
  test::TempDir face;
  RegisterWatch host;
  host.Play(test::ReadFile(fs::path(RI3_SOURCE_DIR) / "tests" / "runs" / "untouched.txt"));
  auto game = std::make_unique<Game>();
  game->host = &host;
  game->folders = {RI3_DATA_DIR, face.path()};
  host.AttachDisplay(game->display);
  host.Watch(game->display);
  RunGame(*game);

  const auto expect = [&](const std::string& scene, std::string_view palette) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(host.shown.contains(scene));
    const data::Palette16* colours = data::FindPalette(palette);
    ASSERT_NE(colours, nullptr) << palette;
    EXPECT_EQ(host.shown[scene], *colours) << palette;
  };
  expect("FaceShapeBoard", "BOARD");
  for (int board = 2; board <= 6; ++board) expect("SelectionBoard" + std::to_string(board), "BOARD");
  expect("Result", "CREDITS");
  // And the table names them for the files those scenes draw.
  EXPECT_EQ(data::FindLimits(kFaceShapePanel.name)->palette, "BOARD");
  EXPECT_EQ(data::FindLimits(kEmblem.name)->palette, "CREDITS");
}

// The colour indices on the screen at moments of a run: at a time after a scene began (the moment --shot-at
// SCENE+S takes its picture) or as a scene ends (its scene shot).
class IndexWatch : public test::ScriptedTestHost {
 public:
  struct Moment {
    std::string scene;
    std::optional<std::uint64_t> after;  // none: at the scene's end
    std::vector<std::uint8_t> indices;   // what was drawn, once taken
  };
  std::vector<Moment> moments;

  void SceneBegan(std::string_view scene) override {
    ScriptedTestHost::SceneBegan(scene);
    begins_[std::string(scene)] = Now();
  }
  void SceneEnded(std::string_view scene) override {
    for (Moment& m : moments)
      if (!m.after && m.scene == scene) Take(m);
  }
  void Wait(std::uint32_t us) override {
    ScriptedTestHost::Wait(us);
    TakeDue();
  }
  MouseState ReadMouse() override {
    const MouseState state = ScriptedTestHost::ReadMouse();
    TakeDue();
    return state;
  }
  std::int32_t ReadTimeOfDay() override {
    const std::int32_t time = ScriptedTestHost::ReadTimeOfDay();
    TakeDue();
    return time;
  }

 private:
  std::map<std::string, std::uint64_t> begins_;
  void Take(Moment& m) {
    m.indices.clear();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        m.indices.push_back(static_cast<std::uint8_t>(display_->GetPixel(x, y)));
  }
  void TakeDue() {
    for (Moment& m : moments) {
      const auto begun = begins_.find(m.scene);
      if (m.after && m.indices.empty() && begun != begins_.end() && begun->second + *m.after <= Now())
        Take(m);
    }
  }
};

// The colour schemes against the golden pictures of the untouched run, which are renewed only by `make
// golden` and a look at them: wherever a picture shown in a scheme has index i, the golden shows scheme entry
// i. Every entry some golden shows is checked so; `unshown` names the entries none of these pictures shows.
TEST(DataTables, TheSchemesAreTheColoursTheGoldenPicturesShowOfTheirIndices) {
  struct Case {
    std::string golden;
    std::string scene;
    std::optional<std::uint64_t> after;
    const ColourSet* scheme;
  };
  const Case cases[] = {
      {"m1-LogoAtFullBrightness.png", "Logo", 2'425'000, &kScheme2},
      {"m2-TitleWithItsSpacedLines.png", "Intro", 2'900'000, &kScheme3},
      {"m3-FaceWithItsGrade.png", "Result", 939'300, &kScheme4},
      {test::SceneShot("ShadedFace"), "ShadedFace", std::nullopt, &kScheme4},
      {test::SceneShot("FaceShapeBoard"), "FaceShapeBoard", std::nullopt, &kBoardPalette},
      {test::SceneShot("Result"), "Result", std::nullopt, &kCreditsPalette},
  };
  test::TempDir face;
  IndexWatch host;
  for (const Case& c : cases) host.moments.push_back({c.scene, c.after, {}});
  host.Play(test::ReadFile(fs::path(RI3_SOURCE_DIR) / "tests" / "runs" / "untouched.txt"));
  auto game = std::make_unique<Game>();
  game->host = &host;
  game->folders = {RI3_DATA_DIR, face.path()};
  host.AttachDisplay(game->display);
  RunGame(*game);

  // As a monitor shows a register: round(v * 255 / 63) a component.
  const auto shown = [](const Rgb6& c) {
    const auto e = [](int v) { return static_cast<std::uint32_t>(std::lround(v * 255.0 / 63.0)); };
    return e(c.red) << 16 | e(c.green) << 8 | e(c.blue);
  };
  std::map<const ColourSet*, std::set<int>> checked;
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.golden);
    const std::vector<std::uint8_t>& indices = host.moments[k].indices;
    ASSERT_EQ(indices.size(), static_cast<std::size_t>(kScreenWidth * kScreenHeight)) << "never taken";
    const auto golden = test::ReadPng(fs::path(RI3_SOURCE_DIR) / "tests/golden/untouched" / c.golden);
    ASSERT_TRUE(golden.has_value());
    ASSERT_EQ(golden->pixels.size(), indices.size());
    std::set<int> wrong;
    for (std::size_t p = 0; p < indices.size(); ++p) {
      const int index = indices[p];
      if (golden->pixels[p] != shown((*c.scheme)[static_cast<std::size_t>(index)])) wrong.insert(index);
      checked[c.scheme].insert(index);
    }
    EXPECT_TRUE(wrong.empty()) << "entries shown otherwise: " << ::testing::PrintToString(wrong);
  }
  const auto unshown = [&](const ColourSet* scheme) {
    std::set<int> none;
    for (int i = 0; i < 16; ++i)
      if (!checked[scheme].contains(i)) none.insert(i);
    return none;
  };
  // The boards show scheme 3 under their own colours.
  for (const int index : checked[&kBoardPalette])
    if (std::none_of(kBoardColours.begin(), kBoardColours.end(),
                     [&](const IndexedColour& c) { return c.index == index; }))
      checked[&kScheme3].insert(index);
  // No picture of the game draws these indices while their scheme is on show, so nothing a player sees
  // depends on them. A picture that comes to show one is to be added above.
  EXPECT_EQ(unshown(&kScheme2), (std::set<int>{2, 3}));
  EXPECT_EQ(unshown(&kScheme3), (std::set<int>{6, 7}));
  EXPECT_EQ(unshown(&kScheme4), (std::set<int>{}));
  EXPECT_EQ(unshown(&kBoardPalette), (std::set<int>{6, 7, 11}));
  EXPECT_EQ(unshown(&kCreditsPalette), (std::set<int>{2, 7, 8, 9, 10, 15}));
}

}  // namespace
}  // namespace ri3
