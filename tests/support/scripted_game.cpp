#include "tests/support/scripted_game.hpp"

#include <algorithm>

#include "tests/shared/fixture_data.hpp"
#include "tools/data_formats.hpp"

namespace ri3::test {

MouseState ScriptedTestHost::ReadMouse() {
  const MouseState state = TestHost::ReadMouse();
  if (onRead) onRead(state);
  return state;
}

ScriptedGame::ScriptedGame() {
  // The game keeps a plain pointer to the host, which is declared before it and so is destroyed
  // after it.
  game->host = &host;
  host.AttachDisplay(game->display);
  game->display.EnterGraphicsMode();
  std::int16_t buttons = 0;
  host.MouseReset(buttons);
  game->folders = {dir_.path(), dir_.path()};
}

void WriteBoardFixtures(const std::filesystem::path& dir) {
  // Sizes and bank bounds are the data-set builder's; the colours are the fixture's own.
  auto put = [&](const std::string& name, int colour) {
    // The result is used unchecked, so each name must be in the limits table. For a bank, the
    // colour is an offset: with 10, slot 6 gets 16 & 15 = 0.
    const data::FileLimits& file = *data::FindLimits(name);
    switch (file.kind) {
      case data::FileKind::Bank:
        WriteFile(dir / name, BankFile(file.n, file.k, file.width, file.height, colour));
        break;
      case data::FileKind::Picture:
        WriteFile(dir / name, PictureFile(file.width, file.height, colour));
        break;
      default:
        WriteFile(dir / name, TextPictureFile(6, 5, colour));
        break;
    }
  };
  put("BACK.SPR", 3);
  put("MV3.SPR", 13);
  put("BOARD0.SPR", 0);
  put("BOARD1.SPR", 7);
  put("BOARD1a.SPR", 0);
  put("BOARD1b.SPR", 10);
  put("BOARD1c.SPR", 12);
  put("BOARD1x.SPR", 3);
  put("BOARD2d.SPR", 10);
  put("BOARD2X.SPR", 3);
  for (const char* n : {"2", "3", "4", "5", "6"}) {
    const std::string board = std::string("BOARD") + n;
    put(board + ".SPR", 7);
    put(board + "a.SPR", 0);
    put(board + "b.SPR", 5);
  }
  for (const char* n : {"2", "3", "6"}) put(std::string("BOARD") + n + "c.SPR", 7);
}

int TraceCount(const TestHost& host, std::string_view line) {
  // Compares whole lines, so a line that merely begins with the text is not counted.
  return static_cast<int>(std::count(host.trace.begin(), host.trace.end(), line));
}

}  // namespace ri3::test
