#include "tools/face_preview.hpp"

#include <memory>

#include "scenes/face_composition.hpp"
#include "scenes/shaded_face.hpp"

namespace ri3::tools {

namespace {

// The outline as the face shape board draws it: 11 segments through 12 points, open at the top.
void DrawOutline(Display& display, int cx, int ty, const FaceMeasures& m, int colour) {
  const std::array<std::array<int, 2>, 12> points{{{cx + 23, ty},
                                                   {cx + 23, ty + 10},
                                                   {cx + m[1], ty + 20},
                                                   {cx + m[2], ty + 40},
                                                   {cx + m[3], ty + 50},
                                                   {cx + 2, ty + 60},
                                                   {cx - 2, ty + 60},
                                                   {cx - m[3], ty + 50},
                                                   {cx - m[2], ty + 40},
                                                   {cx - m[1], ty + 20},
                                                   {cx - 23, ty + 10},
                                                   {cx - 23, ty}}};
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    display.Line(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], colour);
}

}  // namespace

std::array<int, 61> MeasureFaceProfile(const FaceMeasures& measures) {
  auto display = std::make_unique<Display>();
  display->EnterGraphicsMode();
  DrawOutline(*display, 285, 223, measures, 14);
  std::array<int, 61> profile{};
  for (int y = 223; y <= 283; ++y) {
    int x = 285;
    while (x <= 345 && display->GetPixel(x, y) != 14) ++x;
    profile[static_cast<std::size_t>(y - 223)] = x - 285;
  }
  return profile;
}

void DrawShadedFace(Display& display, const FaceMeasures& measures) {
  display.EnterGraphicsMode();
  const std::array<int, 61> profile = MeasureFaceProfile(measures);
  for (int row = 1; row <= 60; ++row)
    DrawProfileRow(display, row, profile[static_cast<std::size_t>(row - 1)]);
}

void ComposeFacePreview(Game& game, const std::filesystem::path& dataDir, const FaceMeasures& measures,
                        const FaceSelection& selection) {
  DrawShadedFace(game.display, measures);
  game.faceMeasures = measures;
  game.faceSelection = selection;
  game.folders.data = dataDir;
  ComposeFace(game);
}

}  // namespace ri3::tools
