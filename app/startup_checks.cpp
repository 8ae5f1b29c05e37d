#include "app/startup_checks.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "gfx/waits.hpp"
#include "input/mouse.hpp"

namespace ri3 {

namespace {

void PrintAt(Game& game, int row, std::string_view text) {
  game.display.LocateCursor(row, 3);
  game.display.PrintLine(text);
}

[[noreturn]] void Stop(const std::string& message) {
  throw StartupStop(message);
}

}  // namespace

bool CheckRequiredFiles(Game& game, std::span<const std::string_view> names, std::string* missing) {
  Display& screen = game.display;
  FolderSearch folder(game.folders.data);
  // Row 3 is never cleared: a shorter name leaves the tail of the longer one before it.
  for (const std::string_view name : names) {
    const bool found = folder.FileExists(name);
    screen.LocateCursor(3, 3);
    if (!found) {
      screen.PrintLine("Error." + std::string(20, ' '));
      PrintAt(game, 4, std::string(name) + " not found.");
      if (missing) *missing = name;
      int row = 5;
      for (const std::string& line : LookedInLines(game.folders, kTextColumns - 2))
        PrintAt(game, row++, line);
      return false;
    }
    screen.PrintLine("Found " + std::string(name));
  }
  return true;
}

std::string DetectAdapter(Game& game) {
  return game.host->DetectAdapter();
}

void RunStartupChecks(Game& game) {
  Display& screen = game.display;

  // Whatever the screen showed scrolls away one row at a time.
  for (int i = 0; i < 25; ++i) {
    screen.PrintLine("");
    WaitMicroseconds(game, 3000);
  }

  screen.SetTextColours(15, 1);
  screen.LocateCursor(1, 1);
  screen.PrintLine(CentredTitleLine(kGameTitle));
  screen.SetTextColours(7, 0);

  if (std::string missing; !CheckRequiredFiles(game, kRequiredFiles, &missing)) {
    std::string message = missing + " not found.";
    if (const auto why = WhyNotFound(game.folders.data, missing)) message += " (" + *why + ")";
    // Where it looked, as the screen says, and what to do: a player who sees no screen reads only this.
    if (!game.folders.searched.empty()) {
      message += " Looked in";
      for (std::size_t i = 0; i < game.folders.searched.size(); ++i)
        message += (i == 0 ? " " : " and in ") + game.folders.searched[i].string();
      message += "; --data FOLDER plays from the folder that holds the data files.";
    }
    Stop(message);
  }
  PrintAt(game, 3, "All files existed.");

  const std::string adapter = DetectAdapter(game);
  if (adapter != "VGA" && adapter != "CGA") {
    PrintAt(game, 4, "Error." + std::string(10, ' '));
    PrintAt(game, 5, "Only VGA or CGA.");
    Stop("Only VGA or CGA.");
  }
  PrintAt(game, 4, "Graphic card is OK.");

  if (MouseReset(game).status == 0) {
    PrintAt(game, 5, "Error.");
    PrintAt(game, 6, "Mouse driver not installed.");
    Stop("Mouse driver not installed.");
  }
  PrintAt(game, 5, "Mouse driver installed.");

  screen.EnterGraphicsMode();
}

}  // namespace ri3
