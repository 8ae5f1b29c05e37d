#include "gfx/text_picture.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"
#include "gfx/waits.hpp"

namespace ri3 {

namespace {

// The (column, row) phase of each pass: clockwise round the 5x5 grid from its top-left corner, ending at its
// centre.
constexpr std::array<std::pair<int, int>, 25> kPassPhases = {{
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 4}, {2, 4}, {1, 4}, {0, 4},
    {0, 3}, {0, 2}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {2, 2},
}};

// A character's colour: its code less 100, where that is a colour; white otherwise.
constexpr std::array<std::uint8_t, 256> kTextPictureColour = [] {
  std::array<std::uint8_t, 256> colours{};
  for (int code = 0; code < 256; ++code)
    colours[static_cast<std::size_t>(code)] =
        static_cast<std::uint8_t>(code - 100 < 0 || code - 100 > 15 ? 15 : code - 100);
  return colours;
}();

// The first column of the phase (a, a + 5, ...) at or after `column`.
long long FirstInPhase(long long phase, long long column) {
  return column <= phase ? phase : phase + (column - phase + 4) / 5 * 5;
}

std::string Named(std::string_view name) {
  return name.empty() ? std::string("text picture") : std::string(name);
}

}  // namespace

void ReadTextPicture(Game& game, std::string_view fileName, std::vector<std::string>& lines) {
  TextReader reader(std::string(fileName), ReadDataFile(game, fileName, kTextPictureMaxBytes));
  if (reader.ReadLine() != kTextPictureHeader) return;
  const auto last = static_cast<long long>(lines.size()) - 1;
  if (last < 1)
    throw GameError(ErrorKind::SubscriptOutOfRange, std::string(fileName) +
                                                        ": the lines array has no room for the "
                                                        "width and height");
  std::string width = reader.ReadLine();
  std::string height = reader.ReadLine();
  const long h = RoundedValue(height);
  // An array of 170 elements has last = 169, so 168 rows fit exactly and 169 are refused.
  if (h + 1 > last)
    throw GameError(ErrorKind::SubscriptOutOfRange,
                    std::string(fileName) + ": a height of " + std::to_string(h) + " rows needs lines 0.." +
                        std::to_string(h + 1) + ", the array has 0.." + std::to_string(last));
  // The rows are gathered here first, so a read that throws part way leaves lines untouched. A
  // height of zero or less gathers none, and only the two size texts are stored.
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(h > 0 ? h : 0));
  for (long e = 1; e <= h; ++e) rows.push_back(reader.ReadLine());
  lines[0] = std::move(width);
  lines[1] = std::move(height);
  for (std::size_t e = 0; e < rows.size(); ++e) lines[e + 2] = std::move(rows[e]);
}

void DissolveTextPicture(Game& game, int x, int y, const std::vector<std::string>& lines, int delay,
                         std::string_view pictureName) {
  if (lines.size() < 2)
    throw GameError(ErrorKind::SubscriptOutOfRange, Named(pictureName) + ": no width and height lines");
  const long w = RoundedValue(lines[0]);
  const long h = RoundedValue(lines[1]);
  const auto last = static_cast<long>(lines.size()) - 1;
  for (const auto& [a, b] : kPassPhases) {
    // A column phase beyond the width touches no row at all (and no row is then looked up).
    for (long r = b; a <= w - 1 && r <= h - 1; r += 5) {
      if (r + 2 > last)
        throw GameError(ErrorKind::SubscriptOutOfRange, Named(pictureName) + ": row " + std::to_string(r) +
                                                            " is beyond the lines array (0.." +
                                                            std::to_string(last) + ")");
      const std::string& row = lines[static_cast<std::size_t>(r + 2)];
      // The phase's columns the row holds, those on the screen drawn in one go; a row shorter than the width
      // ends the picture at its first missing column, the columns before it drawn.
      const long long held = std::min<long long>(w, static_cast<long long>(row.size()));
      const long long py = static_cast<long long>(y) + r;
      if (py >= 0 && py < kScreenHeight) {
        const long long first = std::max<long long>(a, FirstInPhase(a, -static_cast<long long>(x)));
        const long long stop = std::min<long long>(held, static_cast<long long>(kScreenWidth) - x);
        if (first < stop) {
          std::uint8_t* const out = game.display.Row(0, static_cast<int>(py)) + x;
          for (long long c = first; c < stop; c += 5)
            out[c] = kTextPictureColour[static_cast<unsigned char>(row[static_cast<std::size_t>(c)])];
        }
      }
      if (held < w && FirstInPhase(a, held) <= w - 1)
        throw GameError(ErrorKind::IllegalFunctionCall, Named(pictureName) + ": row " + std::to_string(r) +
                                                            " has " + std::to_string(row.size()) +
                                                            " characters, the picture is " +
                                                            std::to_string(w) + " wide");
    }
    WaitMicroseconds(game, delay);
  }
}

}  // namespace ri3
