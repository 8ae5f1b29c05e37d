#pragma once
// The player's decisions on the six boards: the choices of boards 2 to 6 and the face outline's measures.

#include <array>
#include <cstdint>

namespace ri3 {

struct FaceSelection {
  std::int16_t board2Choice = 0;
  std::int16_t board3Choice = 0;
  std::int16_t board4Choice = 0;
  std::int16_t board5Choice = 0;
  std::int16_t board6Choice = 0;
  std::int16_t board2Variant = 0;
  std::int16_t board3Variant = 0;
  std::int16_t board6Variant = 0;
};

// Elements 1..3: the face outline's half-widths at 20, 40 and 50 pixels below its top; element 0 unused.
using FaceMeasures = std::array<std::int16_t, 4>;

// What the face shape board starts each half-width at, and the range it keeps them in (element 0 unused).
inline constexpr FaceMeasures kFaceMeasuresAtStart = {0, 21, 19, 14};
inline constexpr FaceMeasures kFaceMeasuresSmallest = {0, 20, 16, 9};
inline constexpr FaceMeasures kFaceMeasuresLargest = {0, 24, 21, 18};

}  // namespace ri3
