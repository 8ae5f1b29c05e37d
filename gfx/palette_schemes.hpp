#pragma once
// The fixed colour sets the scenes select before they draw: stored in CurrentPalette only, so a scene can
// draw on a dark screen and then fade the picture in.

namespace ri3 {

struct Game;

// Schemes 2 (dark blues to white), 3 (sky blues, violets, orange, greys) and 4 (dark red through skin tones
// to white) go into CurrentPalette without touching the registers or TargetPalette; any other number does
// nothing.
void SetPaletteScheme(Game& game, int scheme);

}  // namespace ri3
