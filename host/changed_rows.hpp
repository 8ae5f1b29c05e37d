#pragma once
// Which rows of the shown picture a host must draw again: most frames change a few rows (an animation, a
// line of text, the arrow moving), and a page pays for every row it hands the browser.

#include <array>
#include <cstdint>
#include <vector>

#include "core/display.hpp"
#include "host/shown.hpp"

namespace ri3 {

// Rows first .. first + count - 1 of the 480.
struct RowBand {
  int first = 0;
  int count = 0;
  bool empty() const { return count == 0; }
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

inline constexpr RowBand kAllRows{0, kScreenHeight};

// Remembers the picture last shown and tells, for the next one, the band of rows that differs from it.
class ChangedRows {
 public:
  // The rows in which showing `display` with `shown` differs from the last call's picture (every row the
  // first time, for the text screen, and when a colour register or the mode changed), and remembers it as
  // shown. An arrow that moved or came or went counts the rows of both places.
  RowBand Next(const Display& display, const Shown& shown);
  // The next call answers every row.
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  bool graphics_ = false;  // the last picture was of the graphics screen, and pixels_ holds it
  Shown shown_{};
  std::array<Rgb6, 16> registers_{};
  std::vector<std::uint8_t> pixels_;  // kept off the stack: a host may live there
};

}  // namespace ri3
