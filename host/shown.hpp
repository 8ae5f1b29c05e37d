#pragma once
// What a picture of the screen shows, as the hosts compare it: a new picture (for the window, the page, an
// animation) is wanted only when this changes.

#include <cstdint>

namespace ri3 {

struct Shown {
  std::uint64_t generation = 0;  // the display's
  bool graphics = true;
  bool arrow = false;                     // the mouse driver's arrow
  std::int16_t arrowX = -1, arrowY = -1;  // where the host draws it (-1: where the window's own pointer is)
  bool textCursor = false;                // the text screen's cursor, in this phase of its blink
  friend bool operator==(const Shown&, const Shown&) = default;
};

}  // namespace ri3
