#include "gfx/waits.hpp"

#include <cstdint>
#include <string>

namespace ri3 {

void WaitMicroseconds(Game& game, int count) {
  const auto micros = static_cast<std::uint16_t>(count);
  if (micros != 0) game.host->Wait(micros);
}

void WaitSeconds(Game& game, int count) {
  // Traced, since where such a wait starts decides how long it lasts.
  game.host->Trace("wait", std::to_string(count) + " s");
  int previous = 0, changes = 0;
  for (;;) {
    const int second = game.host->ReadTimeOfDay() % 60;
    if (second != previous) ++changes;
    previous = second;
    if (changes >= count) return;
  }
}

}  // namespace ri3
