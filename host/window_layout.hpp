#pragma once
// Where the picture goes in the window, and how it is drawn there. No SDL here.

#include <cstdint>
#include <span>
#include <vector>

#include "core/display.hpp"

namespace ri3 {

// The 640x480 picture's place in a window (in output pixels).
struct PictureRect {
  int x = 0, y = 0, w = kScreenWidth, h = kScreenHeight;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The player's choice, as the page offers it: Crisp keeps a whole scale while it fills most of the room, Fit
// always fills it.
enum class Scaling { kCrisp, kFit };

// How the picture reaches its size. Crisp: each game pixel a square of whole output pixels. Sharp: enlarged
// to `enlarge` times 640x480 by whole pixels, then smoothed down to the size, so that no row or column is
// lost. Smooth (smaller than 640x480): smoothed down, halving at most at each step (each step halves at most,
// so every row and column still counts in what is shown).
enum class Drawing { kCrisp, kSharp, kSmooth };

struct PictureLayout {
  PictureRect rect;
  Drawing drawing = Drawing::kCrisp;
  int enlarge = 1;  // Sharp: the whole scale enlarged to before smoothing down
  // The scale of the picture outside full screen, to remember for the next layout (see LayPicture).
  double windowScale = 1;
  friend bool operator==(const PictureLayout&, const PictureLayout&) = default;
};

// A whole scale is kept while it fills at least this share of the room.
inline constexpr double kCrispFill = 0.75;

// The picture in a room of `width` x `height` output pixels, centred, the rest black: at the largest whole
// scale when Crisp and that fills kCrispFill of the room, else as large as the room allows. Full screen always
// shows it larger than the window did (`windowScale`, the layout's own outside full screen): a whole scale no
// larger than that is given up for the room's.
PictureLayout LayPicture(int width, int height, Scaling scaling, bool fullscreen, double windowScale);

// The sizes the picture is drawn at on the way, after 640x480 and before the layout's own: Sharp's enlarged
// picture; Smooth's halvings while the layout is less than half the size before.
struct StepSize {
  int w = 0, h = 0;
  friend bool operator==(const StepSize&, const StepSize&) = default;
};
std::vector<StepSize> DrawingSteps(const PictureLayout& layout);

// A window position as a screen position, clamped to the screen.
struct ScreenPoint {
  std::int16_t x = 0, y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};
ScreenPoint WindowToScreen(const PictureRect& picture, int wx, int wy);
// The output pixel in the middle of a screen position's square: WindowToScreen maps it back to it.
struct OutputPoint {
  int x = 0, y = 0;
  friend bool operator==(const OutputPoint&, const OutputPoint&) = default;
};
OutputPoint ScreenToWindow(const PictureRect& picture, ScreenPoint point);

// The largest whole scale whose window fits a desktop area of the given size (1 when none does).
int DefaultScale(int desktopWidth, int desktopHeight);

// The smallest window the picture is drawn in without losing a row or column in one step of smoothing.
inline constexpr int kSmallestWindowWidth = kScreenWidth / 2, kSmallestWindowHeight = kScreenHeight / 2;

}  // namespace ri3
