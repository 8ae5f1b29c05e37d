/*
 * Computes the face outline as a set of pixels, scans that set into a row profile and formats the
 * profile as text. Each step calls the one before it, so a change to the outline's points or
 * rounding shows in all three results.
 */
#include "tests/support/outline_model.hpp"

#include <algorithm>
#include <cstdlib>

namespace ri3::test {

std::set<std::pair<int, int>> ModelOutline(const std::array<int, 3>& m, int cx, int ty) {
  // The points run down the right side and back up the left, mirrored about cx. Nothing joins the
  // last to the first, so the top stays open.
  const int pts[12][2] = {{cx + 23, ty},        {cx + 23, ty + 10},   {cx + m[0], ty + 20},
                          {cx + m[1], ty + 40}, {cx + m[2], ty + 50}, {cx + 2, ty + 60},
                          {cx - 2, ty + 60},    {cx - m[2], ty + 50}, {cx - m[1], ty + 40},
                          {cx - m[0], ty + 20}, {cx - 23, ty + 10},   {cx - 23, ty}};
  std::set<std::pair<int, int>> px;
  for (int s = 0; s < 11; ++s) {
    const int x0 = pts[s][0], y0 = pts[s][1], dx = pts[s + 1][0] - x0, dy = pts[s + 1][1] - y0;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps == 0) {
      px.insert({x0, y0});
      continue;
    }
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    for (int i = 0; i <= steps; ++i) {
      const int along = i * (major > 0 ? 1 : -1);
      // Adding steps before dividing by 2 * steps rounds halves away from the segment's start:
      // with 10 steps and a minor distance of 5, i = 1 gives (10 + 10) / 20 = 1.
      const int across = (2 * i * std::abs(minor) + steps) / (2 * steps) * (minor > 0 ? 1 : -1);
      px.insert(xMajor ? std::pair{x0 + along, y0 + across} : std::pair{x0 + across, y0 + along});
    }
  }
  return px;
}

std::array<int, 61> ModelProfile(const std::array<int, 3>& measures) {
  const auto outline = ModelOutline(measures);
  std::array<int, 61> profile{};
  for (int y = 223; y <= 283; ++y) {
    // Stays 61 if the scan meets no pixel. The top row gives 23, its point being at cx + 23; the
    // bottom row gives 0, as its segment crosses column 285.
    int n = 61;
    for (int x = 285; x <= 345; ++x)
      if (outline.count({x, y})) {
        n = x - 285;
        break;
      }
    profile[static_cast<std::size_t>(y - 223)] = n;
  }
  return profile;
}

std::string ModelFaceDat(const std::array<int, 3>& measures) {
  std::string out;
  for (const int n : ModelProfile(measures)) out += " " + std::to_string(n) + " \r\n";
  return out;
}

}  // namespace ri3::test
