#pragma once
// The mouse driver services and the hot-spot test. No state of its own: every call asks the driver afresh.

#include <cstdint>

#include "core/host.hpp"

namespace ri3 {

struct Game;

struct MouseStatus {
  std::int16_t status = 0;   // 0 = no driver installed, -1 = installed
  std::int16_t buttons = 0;  // the number of buttons the driver reports
};

// Driver reset and presence test (function 0).
MouseStatus MouseReset(Game& game);
// Show and hide the cursor (functions 1 and 2), with the driver's counting rule: each hide needs its show.
void MouseShow(Game& game);
void MouseHide(Game& game);
// Buttons and position (function 3).
MouseState MouseRead(Game& game);
// Reads until no button is down; returns at once if none is.
void MouseWaitRelease(Game& game);

// Reads the mouse again and again until some button is down; returns that reading.
MouseState MouseWaitPress(Game& game);
// Whether the pointer is now in columns x..x+w and rows y..y+h (bounds included, signed 16-bit).
bool MouseInside(Game& game, int x, int y, int w, int h);

// A screen rectangle covering columns x..x+w and rows y..y+h, bounds included.
struct HotSpot {
  int x, y, w, h;
};
inline bool MouseInside(Game& game, const HotSpot& spot) {
  return MouseInside(game, spot.x, spot.y, spot.w, spot.h);
}

}  // namespace ri3
