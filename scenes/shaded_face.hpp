#pragma once
// The shaded face: a decorative band top and bottom, a short animation, then the face shape rendered from
// the outline profile in FACE.DAT.

#include <array>
#include <cstdint>

#include "gfx/image_files.hpp"

namespace ri3 {

struct Game;
class Display;

// The decorative band, drawn across the screen top and bottom (variant 1 or 2), and the two banks of the
// opening animation, slots 1..4 each, at (80, 50).
inline constexpr BankFormat kBandBank = {"LINE.SPR", 8644, 2, 640, 28, false, 2};
inline constexpr BankFormat kOpeningFirst = {"ANI1.SPR", 6244, 4, 208, 61, false, 4};
inline constexpr BankFormat kOpeningSecond = {"ANI2.SPR", 6244, 4, 208, 61, false, 4};

// The row centre and the row above the first profile row.
inline constexpr int kFaceCentreX = 320, kFaceTopY = 200;

// The band variant 1 or 2, an even choice from a generator seeded with the given seconds since midnight.
int ChooseBandVariant(std::uint32_t secondsSinceMidnight);
// round(width * sin(angle degrees)), with the program's 3.1415926 for pi and halves to even.
int ProfileOffset(int width, int angle);
// The skin tone of an angle band: bright on the left rim (14, 13), 12 in the middle, darker on the right.
int AngleColour(int angle);
// One profile row (1..60): the points of angles -90..90 on screen row 200 + row, later angles on top.
void DrawProfileRow(Display& display, int row, int width);

// The half-widths of the 60 profile rows FACE.DAT holds (the 61st line is never read).
inline constexpr int kProfileRows = 60;
using FaceProfile = std::array<int, kProfileRows>;
// Reads them from FACE.DAT in the face folder; a value beyond 16 bits is "Bad data file", fewer than 60
// values "Input past end of file".
FaceProfile ReadFaceProfile(Game& game);

void RunShadedFaceScene(Game& game);

}  // namespace ri3
