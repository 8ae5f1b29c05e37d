#pragma once
// The program-wide state: created zero-filled by the entry, lives for the whole run, passed to every scene.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/display.hpp"
#include "core/face_selection.hpp"
#include "core/files.hpp"
#include "core/host.hpp"

namespace ri3 {

// The game's title, as its text screens show it.
inline constexpr std::string_view kGameTitle = "MIRAVELLO 3 plus";

// The program's record of sixteen colours, each component a 6-bit value.
struct Palette {
  std::array<std::int16_t, 16> red{}, green{}, blue{};
  friend bool operator==(const Palette&, const Palette&) = default;
};

struct Game {
  Host* host = nullptr;
  DataFolders folders;
  std::vector<WrittenFile> written;   // the files this run wrote, open for reading back
  std::vector<FoundName> foundNames;  // the data files read in another letter case than asked
  Display display;

  Palette currentPalette;  // the colours the program regards as set
  Palette targetPalette;   // where the fade towards a target goes

  std::array<std::int16_t, 5761> hangulFont{};  // 360 glyphs of 16 rows, one spare row
  std::array<std::uint8_t, 4097> latinFont{};   // 256 glyphs of 16 rows, one spare byte

  FaceSelection faceSelection;
  FaceMeasures faceMeasures{};
};

}  // namespace ri3
