// The game's declarations of its files and colours against the lists that must agree with them: the
// start-up checks' list of required files, the manifest's files, and the registers the game really shows
// the builder's palettes in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "app/sequence.hpp"
#include "app/startup_checks.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/result_scene.hpp"
#include "tests/support/run_game.hpp"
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

}  // namespace
}  // namespace ri3
