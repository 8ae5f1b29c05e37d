#include "gfx/palette_schemes.hpp"

#include <array>

#include "core/game.hpp"
#include "gfx/palette.hpp"

namespace ri3 {

namespace {

struct Colour {
  int red, green, blue;
};
using Scheme = std::array<Colour, 16>;

constexpr std::array<Scheme, 3> kSchemes = {{
    // 2: a ramp from black through dark blues to white
    {{{0, 0, 0},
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
      {63, 63, 63}}},
    // 3: sky blues, muted violets, a light orange and greys
    {{{0, 0, 0},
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
      {63, 63, 63}}},
    // 4: a ramp from dark red through skin tones to white
    {{{0, 0, 0},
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
      {63, 63, 63}}},
}};

}  // namespace

void SetPaletteScheme(Game& game, int scheme) {
  if (scheme < 2 || scheme > 4) return;
  const Scheme& colours = kSchemes[static_cast<std::size_t>(scheme - 2)];
  for (int index = 0; index < 16; ++index) {
    const Colour& c = colours[static_cast<std::size_t>(index)];
    SetColour(game, index, c.red, c.green, c.blue, false);
  }
}

}  // namespace ri3
