#include "tests/support/scripted_game.hpp"

#include <algorithm>

#include "core/errors.hpp"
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

void WriteBoardFixtures(const std::filesystem::path& dir) {
  auto put = [&](const char* name, const std::string& bytes) { WriteFile(dir / name, bytes); };
  put("BACK.SPR", PictureFile(95, 93, 3));
  put("MV3.SPR", PictureFile(412, 70, 13));
  put("BOARD0.SPR", BankFile(5152, 5, 85, 130, 0));
  put("BOARD1.SPR", PictureFile(200, 168, 7));
  put("BOARD1a.SPR", PictureFile(120, 120, 0));
  put("BOARD1b.SPR", BankFile(452, 6, 32, 26, 10));
  put("BOARD1c.SPR", PictureFile(66, 17, 12));
  put("BOARD1x.SPR", TextPictureFile(6, 5, 3));
  put("BOARD2d.SPR", BankFile(452, 4, 33, 29, 10));
  put("BOARD2X.SPR", TextPictureFile(6, 5, 3));
  for (const char* n : {"2", "3", "4", "5", "6"}) {
    const std::string board = std::string("BOARD") + n;
    WriteFile(dir / (board + ".SPR"), PictureFile(308, 117, 7));
    WriteFile(dir / (board + "a.SPR"), BankFile(3244, 5, 75, 90, 0));
    WriteFile(dir / (board + "b.SPR"), BankFile(3244, 5, 77, 90, 5));
  }
  for (const char* n : {"2", "3", "6"})
    WriteFile(dir / (std::string("BOARD") + n + "c.SPR"), BankFile(616, 2, 66, 18, 7));
}

int TraceCount(const TestHost& host, std::string_view line) {
  return static_cast<int>(std::count(host.trace.begin(), host.trace.end(), line));
}

}  // namespace ri3::test
