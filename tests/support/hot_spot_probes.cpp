/*
 * Turns a rectangle into eight test points, an inside and an outside one for each edge.
 */
#include "tests/support/hot_spot_probes.hpp"

namespace ri3::test {

// The far edges are inclusive: x = 10 with w = 4 covers columns 10 to 14, so 14 is inside and 15
// outside.
std::vector<Probe> EdgeProbes(const HotSpotRect& r) {
  const int midX = r.x + r.w / 2, midY = r.y + r.h / 2;
  return {
      {r.x, midY, true, "first column"},      {r.x - 1, midY, false, "one column left of it"},
      {r.x + r.w, midY, true, "last column"}, {r.x + r.w + 1, midY, false, "one column right of it"},
      {midX, r.y, true, "first row"},         {midX, r.y - 1, false, "one row above it"},
      {midX, r.y + r.h, true, "last row"},    {midX, r.y + r.h + 1, false, "one row below it"},
  };
}

}  // namespace ri3::test
