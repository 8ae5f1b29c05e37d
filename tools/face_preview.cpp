/*
 * Draws a face in stages: an outline is drawn and scanned on a scratch display, the measured
 * half-widths shape the shaded rows on the target display, and ComposeFace then works on that
 * picture.
 */
#include "tools/face_preview.hpp"

#include <memory>

#include "scenes/face_composition.hpp"
#include "scenes/face_outline.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/shaded_face.hpp"

namespace ri3::tools {

std::array<int, kOutlineRows> MeasureFaceProfile(const FaceMeasures& measures) {
  auto display = std::make_unique<Display>();
  display->EnterGraphicsMode();
  DrawFaceOutline(*display, measures, kOutlineCentre, kOutlineTop, kOutlineColour);
  return MeasureOutline(*display);
}

void DrawShadedFace(Display& display, const FaceMeasures& measures) {
  display.EnterGraphicsMode();
  const std::array<int, kOutlineRows> profile = MeasureFaceProfile(measures);
  // Row 1 takes profile[0] and row 60 takes profile[59].
  for (int row = 1; row <= 60; ++row)
    DrawProfileRow(display, row, profile[static_cast<std::size_t>(row - 1)]);
}

void ComposeFacePreview(Game& game, const std::filesystem::path& dataDir, const FaceMeasures& measures,
                        const FaceSelection& selection) {
  // ComposeFace receives only game, so the shaded face and the fields below must be in place
  // before it runs.
  DrawShadedFace(game.display, measures);
  game.faceMeasures = measures;
  game.faceSelection = selection;
  game.folders.data = dataDir;
  ComposeFace(game);
}

}  // namespace ri3::tools
