#pragma once
// The result scene's first phase: the chosen parts laid over the shaded face, then the face area smoothed.

namespace ri3 {

struct Game;
class Display;

// The face area the smoothing works on, bounds included.
inline constexpr int kSmoothLeft = 282, kSmoothRight = 380, kSmoothTop = 174, kSmoothBottom = 274;

// The six part layers, each mask drawn And and sprite drawn Xor, then the smoothing.
void ComposeFace(Game& game);

// Five-point smoothing of the face area in place: each pixel becomes (3c + up + left + down + right) / 7,
// rows top to bottom, each row left to right, so up and left are already smoothed when a pixel is computed.
void SmoothFaceArea(Display& display);

}  // namespace ri3
