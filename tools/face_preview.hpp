#pragma once
// The result scene's face outside a run: the outline measured the way the face shape board measures it, the
// shaded face drawn from that profile, then the game's own composition and smoothing. Used by the preview
// tool and by the tests that check the face parts against the faces the player can make.

#include <array>
#include <filesystem>

#include "core/game.hpp"
#include "scenes/face_shape_board.hpp"

namespace ri3::tools {

// The 61 half-widths FACE.DAT holds for these measures: the face shape board's outline and its scan, on an
// empty screen.
std::array<int, kOutlineRows> MeasureFaceProfile(const FaceMeasures& measures);

// A black screen with the shaded face of these measures (rows 201..260 from the first 60 profile values).
void DrawShadedFace(Display& display, const FaceMeasures& measures);

// The shaded face, then the chosen parts read from dataDir and the smoothing, on game.display; game.host
// must be set. The game's data folder becomes dataDir, where the parts are read from.
void ComposeFacePreview(Game& game, const std::filesystem::path& dataDir, const FaceMeasures& measures,
                        const FaceSelection& selection);

}  // namespace ri3::tools
