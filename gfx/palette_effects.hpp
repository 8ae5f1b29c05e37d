#pragma once
// Transitions done by reprogramming the sixteen colour registers while the picture stays as drawn. Every step
// writes all sixteen registers, changed or not, then waits delay microseconds once: the caller sets the pace.

namespace ri3 {

struct Game;

// 64 steps, levels 0..63: each register shows its CurrentPalette colour scaled by level / 63 (nearest
// integer). CurrentPalette is not changed.
void FadeIn(Game& game, int delay);
// The same with levels 63..0, ending black; CurrentPalette still holds the full colours afterwards.
void FadeOut(Game& game, int delay);
// Saves the colours on show into TargetPalette, then moves every CurrentPalette component one unit per step
// towards (red, green, blue) for 63 steps, showing each step.
void FadeToColour(Game& game, int red, int green, int blue, int delay);
// 63 steps moving every CurrentPalette component one unit per step towards TargetPalette, showing each step.
void FadeToTarget(Game& game, int delay);

}  // namespace ri3
