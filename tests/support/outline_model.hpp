#pragma once
// The face outline and its profile worked out from their rules alone, without the display's line drawing or
// the board's scan: what the game's drawing, the face shape board's FACE.DAT and the preview tool are checked
// against.

#include <array>
#include <set>
#include <string>
#include <utility>

namespace ri3::test {

// The outline's pixels for the half-widths at rows 20, 40 and 50 below its top: each of its 11 segments is
// the ideal line sampled once per step along its major axis, the minor coordinate rounded to the nearest
// pixel with halves going towards the segment's end point.
std::set<std::pair<int, int>> ModelOutline(const std::array<int, 3>& measures, int cx = 285, int ty = 223);

// Rows 223..283 of the outline at (285, 223), each scanned from column 285 to the first outline pixel (61
// when there is none up to column 345).
std::array<int, 61> ModelProfile(const std::array<int, 3>& measures);

// That profile as FACE.DAT holds it: " N " CR LF a row.
std::string ModelFaceDat(const std::array<int, 3>& measures);

}  // namespace ri3::test
