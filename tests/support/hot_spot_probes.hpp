#pragma once
// The points that tell a hot spot's edges: for a rectangle covering x..x + w and y..y + h, its first and
// last column and row (each at the middle of the other axis) must take a press, and the column or row one
// beyond each of them must not.

#include <string>
#include <vector>

namespace ri3::test {

struct HotSpotRect {
  int x, y, w, h;
};

struct Probe {
  int x, y;
  bool inside;
  std::string where;  // "left edge", "one left of it", ...
};

std::vector<Probe> EdgeProbes(const HotSpotRect& r);

}  // namespace ri3::test
