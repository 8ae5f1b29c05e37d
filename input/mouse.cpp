/*
 * Passes the mouse calls on to the game's host and builds the waits and the hot-spot test on fresh
 * readings; the wait loops have no pause of their own, each turn being another ReadMouse.
 */
#include "input/mouse.hpp"

#include "core/game.hpp"

namespace ri3 {

namespace {

// The driver compares 16-bit registers, so the sums wrap as they do there.
std::int16_t Word(int value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

MouseStatus MouseReset(Game& game) {
  MouseStatus result;
  result.status = game.host->MouseReset(result.buttons);
  return result;
}

void MouseShow(Game& game) {
  game.host->MouseShow();
}

void MouseHide(Game& game) {
  game.host->MouseHide();
}

MouseState MouseRead(Game& game) {
  return game.host->ReadMouse();
}

void MouseWaitRelease(Game& game) {
  while (MouseRead(game).buttons != 0) {
  }
}

bool MouseInside(Game& game, int x, int y, int w, int h) {
  const MouseState m = MouseRead(game);
  const std::int16_t left = Word(x), top = Word(y);
  // A sum past 32767 turns negative: x = 32760 with w = 10 gives right = -32766, and then no
  // position is inside.
  const std::int16_t right = Word(left + Word(w)), bottom = Word(top + Word(h));
  return left <= m.x && m.x <= right && top <= m.y && m.y <= bottom;
}

MouseState MouseWaitPress(Game& game) {
  MouseState press;
  do press = MouseRead(game);
  while (press.buttons == 0);
  return press;
}

}  // namespace ri3
