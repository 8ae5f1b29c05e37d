/*
 * Reads the two bitmap fonts from the data folder into the arrays of Game that the text drawing
 * uses. LoadFonts tests that both files exist before it calls either loader, so a missing file
 * ends the run through StopWithFontError with neither array changed. A file shorter than its array
 * is padded with zeros.
 */
#include "text/fonts.hpp"

#include <cmath>
#include <string>

#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"

namespace ri3 {

namespace {

// The bytes each loader reads: the glyph data and one byte more, which only reaches the spare entry.
constexpr std::size_t kHangulFileBytes = 2 * kHangulRows + 1;
constexpr std::size_t kLatinFileBytes = kLatinBytes + 1;

[[noreturn]] void StopWithFontError(Game& game) {
  Display& display = game.display;
  display.EnterTextMode();
  display.SetTextColours(15, 1);
  // 40 - L/2, halves to the even neighbour: 32 blanks on each side of the 16-character title.
  const auto blanks =
      static_cast<std::size_t>(std::nearbyint(40.0 - static_cast<double>(kGameTitle.size()) / 2.0));
  const std::string pad(blanks, ' ');
  display.PrintLine(pad + std::string(kGameTitle) + pad);
  display.SetTextColours(7, 0);
  display.LocateCursor(3, 2);
  display.PrintLine("Error.");
  display.LocateCursor(4, 2);
  display.PrintLine("Font file not found.");
  int row = 5;
  // The lines start in column 2, so they are asked for one column short of the full width.
  for (const std::string& line : LookedInLines(game.folders, kTextColumns - 1)) {
    display.LocateCursor(row++, 2);
    display.PrintLine(line);
  }
  throw StartupStop("Font file not found.");
}

}  // namespace

void LoadFonts(Game& game, std::string_view hangulName, std::string_view latinName) {
  const bool hangulFound = FileExists(game.folders.data, hangulName);
  const bool latinFound = FileExists(game.folders.data, latinName);
  if (!hangulFound || !latinFound) StopWithFontError(game);
  LoadHangulFont(game, hangulName);
  LoadLatinFont(game, latinName);
}

void LoadHangulFont(Game& game, std::string_view fileName) {
  const FileData file = ReadDataFile(game, fileName, kHangulFileBytes);
  const auto byteAt = [&](std::size_t i) -> unsigned { return i < file.bytes.size() ? file.bytes[i] : 0u; };
  // The high byte comes first: 80 01 becomes 0x8001, whose bit 15 is the leftmost pixel. The entry
  // is signed, so this one is stored as a negative number, and DrawHangulChar casts it back to
  // unsigned before testing bits.
  for (std::size_t j = 0; j < game.hangulFont.size(); ++j)
    game.hangulFont[j] =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(byteAt(2 * j) << 8 | byteAt(2 * j + 1)));
}

void LoadLatinFont(Game& game, std::string_view fileName) {
  const FileData file = ReadDataFile(game, fileName, kLatinFileBytes);
  for (std::size_t k = 0; k < game.latinFont.size(); ++k)
    game.latinFont[k] = k < file.bytes.size() ? file.bytes[k] : std::uint8_t{0};
}

}  // namespace ri3
