#pragma once
// The fixed colour sets the scenes select before they draw: stored in CurrentPalette only, so a scene can
// draw on a dark screen and then fade the picture in. The data-set builder maps the art into these very
// colours.

#include <array>

#include "core/display.hpp"

namespace ri3 {

struct Game;

// Sixteen colours, index 0 first, six-bit components.
using ColourSet = std::array<Rgb6, 16>;

// One entry of a colour set, as a scene sets it over the colours already there.
struct IndexedColour {
  int index;
  Rgb6 colour;
};

// Scheme 2: a ramp from black through dark blues to white.
inline constexpr ColourSet kScheme2 = {{{0, 0, 0},
                                        {0, 0, 2},
                                        {0, 2, 3},
                                        {0, 3, 5},
                                        {0, 4, 6},
                                        {1, 5, 8},
                                        {1, 6, 11},
                                        {2, 9, 14},
                                        {4, 14, 22},
                                        {11, 23, 33},
                                        {20, 33, 43},
                                        {29, 41, 51},
                                        {34, 47, 56},
                                        {39, 50, 59},
                                        {46, 55, 62},
                                        {63, 63, 63}}};

// Scheme 3: sky blues, muted violets, a light orange and greys.
inline constexpr ColourSet kScheme3 = {{{0, 0, 0},
                                        {25, 57, 63},
                                        {18, 50, 63},
                                        {13, 45, 58},
                                        {6, 38, 51},
                                        {0, 32, 45},
                                        {38, 33, 39},
                                        {32, 27, 33},
                                        {28, 23, 29},
                                        {63, 49, 37},
                                        {38, 38, 38},
                                        {43, 43, 43},
                                        {48, 48, 48},
                                        {53, 53, 53},
                                        {58, 58, 58},
                                        {63, 63, 63}}};

// Scheme 4: a ramp from dark red through skin tones to white.
inline constexpr ColourSet kScheme4 = {{{0, 0, 0},
                                        {29, 0, 0},
                                        {34, 6, 0},
                                        {41, 18, 3},
                                        {43, 20, 6},
                                        {46, 23, 9},
                                        {49, 27, 13},
                                        {52, 30, 17},
                                        {55, 34, 22},
                                        {57, 38, 27},
                                        {59, 43, 32},
                                        {61, 47, 37},
                                        {63, 52, 43},
                                        {63, 55, 46},
                                        {63, 59, 54},
                                        {63, 63, 63}}};

// The colour set `under` with the entries of `over` put in.
template <std::size_t N>
constexpr ColourSet WithColours(ColourSet under, const std::array<IndexedColour, N>& over) {
  for (const IndexedColour& c : over) under[static_cast<std::size_t>(c.index)] = c.colour;
  return under;
}

// Schemes 2, 3 and 4 go into CurrentPalette without touching the registers or TargetPalette; any other
// number does nothing.
void SetPaletteScheme(Game& game, int scheme);

}  // namespace ri3
