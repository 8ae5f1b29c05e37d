#pragma once
// The two waits every timed step of the game is made of. Nothing else in the game sleeps or reads a clock for
// timing.

#include "core/game.hpp"

namespace ri3 {

// Waits count microseconds; count is a 16-bit value taken as unsigned, so only its low 16 bits count: 65535
// is the longest wait, and WaitMicroseconds(game, 500000) waits 41248 us. 0 returns at once.
void WaitMicroseconds(Game& game, int count);
// Returns after the seconds field of the time of day has changed count times, counting from previous = 0: the
// first read counts as a change unless the clock shows second 0, so the wait lasts count - 1 to count
// seconds.
void WaitSeconds(Game& game, int count);

}  // namespace ri3
