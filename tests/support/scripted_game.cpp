#include "tests/support/scripted_game.hpp"

#include <algorithm>
#include <cctype>

#include "app/startup_checks.hpp"
#include "core/errors.hpp"
#include "scenes/board_backdrop.hpp"
#include "scenes/first_selection_board.hpp"
#include "scenes/selection_board.hpp"
#include "tests/support/fixture_data.hpp"

namespace ri3::test {

MouseState ScriptedTestHost::ReadMouse() {
  now += readCost;
  ++mouseReads;
  const MouseState state = script_.Read(now, [](const std::string&) {});
  if (script_.Finished() && now - script_.finishedAt() > kStarvedMicros) throw InputStarved{};
  if (onRead) onRead(state);
  return state;
}

ScriptedGame::ScriptedGame() {
  game->host = &host;
  host.AttachDisplay(game->display);
  game->display.EnterGraphicsMode();
  std::int16_t buttons = 0;
  host.MouseReset(buttons);
  game->folders = {dir_.path(), dir_.path()};
}

namespace {

// The name as the start-up checks spell it, which is not always the scene's spelling: the scenes must find
// their files whatever the letter case.
std::string AsChecked(std::string_view name) {
  const auto same = [&](std::string_view other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                      [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
  };
  const auto found = std::find_if(kRequiredFiles.begin(), kRequiredFiles.end(), same);
  return std::string(found != kRequiredFiles.end() ? *found : name);
}

}  // namespace

void WriteBoardFixtures(const std::filesystem::path& dir) {
  auto picture = [&](const PictureSpec& p, int colour) {
    WriteFile(dir / AsChecked(p.name), PictureFile(p.width, p.height, colour));
  };
  auto bank = [&](const BankSpec& b, int c) {
    WriteFile(dir / AsChecked(b.name), BankFile(b.n, b.k, b.width, b.height, c));
  };
  picture(kBackdropTile, 3);
  picture(kTitlePicture, 13);
  bank(kTrayBank, 0);
  picture(kFaceShapePanel, 7);
  picture(kFaceShapeArea, 0);
  bank(kFaceShapeButtons, 10);
  picture(kOkPressed, 12);
  WriteFile(dir / AsChecked(kFaceShapeClosing.name), TextPictureFile(6, 5, 3));
  bank(kArrowBank, 10);
  WriteFile(dir / AsChecked(kSelectionClosing.name), TextPictureFile(6, 5, 3));
  for (const SelectionBoard& board : kSelectionBoards) {
    picture(board.panel, 7);
    bank(board.side, 0);
    bank(board.centre, 5);
    if (board.switches) bank(*board.switches, 7);
  }
}

int TraceCount(const TestHost& host, std::string_view line) {
  return static_cast<int>(std::count(host.trace.begin(), host.trace.end(), line));
}

}  // namespace ri3::test
