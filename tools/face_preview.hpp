#pragma once
// The result scene's face, rebuilt outside the game from the built data files: the outline measured the way
// the face shape board measures it, the shaded face, the six part layers (And, then Xor) and the in-place
// smoothing. Used by the preview tool and by the tests that check the face parts against every face the
// player can make.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "gfx/display.hpp"
#include "scenes/face_state.hpp"

namespace ri3::tools {

// The 61 half-widths FACE.DAT holds for these measures: the outline drawn at (285, 223) and scanned from x
// 285.
std::array<int, 61> MeasureFaceProfile(const FaceMeasures& measures);

// The shaded face: rows 201..260 from the first 60 profile values, colours 14..10 by angle.
void DrawShadedFace(Display& display, const std::array<int, 61>& profile);

// One block of a bank (or picture) file, decoded to colour indices.
struct PartBlock {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height, row after row
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads slot k of a bank file made for bounds (0..n, 0..k); throws std::runtime_error on a malformed file.
PartBlock ReadBankBlock(const std::filesystem::path& file, int n, int slot);

// The file of that name in dir, matched without regard to letter case.
std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name);

// (screen And mask) Xor sprite over the block's rectangle.
void DrawPart(Display& display, int x, int y, const PartBlock& mask, const PartBlock& sprite);

struct PartLayer {
  std::string_view maskFile, spriteFile;
  int slot, x, y;
};
// The layers the result scene draws for this selection, in drawing order.
std::vector<PartLayer> FaceLayers(const FaceSelection& selection);

// Five-point smoothing over x 282..380, y 174..274, in place, rows top to bottom.
void SmoothFace(Display& display);

// Everything above on a black screen: the face the result scene shows before its grade.
void ComposeFacePreview(Display& display, const std::filesystem::path& dataDir, const FaceMeasures& measures,
                        const FaceSelection& selection, bool smooth = true);

}  // namespace ri3::tools
