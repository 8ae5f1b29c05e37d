/*
 * Fades the screen by rewriting the colour registers in timed steps. The two fades through levels
 * compute each step afresh from the current palette and leave it as it is. The other two move the
 * current palette itself, so the next fade begins where they stop. FadeToColour fills the target
 * palette that FadeToTarget heads for, so calling one after the other brings back the colours
 * shown before.
 */
#include "gfx/palette_effects.hpp"

#include <cmath>

#include "core/game.hpp"
#include "gfx/palette.hpp"
#include "gfx/waits.hpp"

namespace ri3 {

namespace {

// Six-bit components are at most 63 apart, so this many unit steps lead from any of them to any
// other.
constexpr int kSteps = 63;

// Component 40 at level 32 gives 1280 / 63 = 20.3, shown as 20; level 63 gives the component back
// unchanged.
int Scaled(int component, int level) {
  // Nearest integer, halves to even (the default rounding mode).
  return static_cast<int>(std::nearbyint(static_cast<double>(component) * level / 63.0));
}

void ShowLevel(Game& game, int level) {
  const Palette& p = game.currentPalette;
  for (std::size_t i = 0; i < 16; ++i)
    WriteColourRegister(game, static_cast<int>(i), Scaled(p.red[i], level), Scaled(p.green[i], level),
                        Scaled(p.blue[i], level));
}

void StepTowards(std::int16_t& component, int destination) {
  // Once raised, the component is at most equal to destination, so the second test cannot undo the
  // step.
  if (component < destination) ++component;
  if (component > destination) --component;
}

// One step of the stepwise fades: every component one unit towards the destination, then all registers
// written.
template <typename Destination>
void StepAll(Game& game, Destination destination) {
  Palette& p = game.currentPalette;
  for (std::size_t i = 0; i < 16; ++i) {
    const auto [red, green, blue] = destination(i);
    StepTowards(p.red[i], red);
    StepTowards(p.green[i], green);
    StepTowards(p.blue[i], blue);
    WriteColourRegister(game, static_cast<int>(i), p.red[i], p.green[i], p.blue[i]);
  }
}

struct Components {
  int red, green, blue;
};

}  // namespace

void FadeIn(Game& game, int delay) {
  for (int level = 0; level <= 63; ++level) {
    ShowLevel(game, level);
    WaitMicroseconds(game, delay);
  }
}

void FadeOut(Game& game, int delay) {
  for (int level = 63; level >= 0; --level) {
    ShowLevel(game, level);
    WaitMicroseconds(game, delay);
  }
}

void FadeToColour(Game& game, int red, int green, int blue, int delay) {
  for (int index = 0; index < 16; ++index) {
    const Rgb6 shown = game.display.ReadRegister(index);
    SetTargetColour(game, index, shown.red, shown.green, shown.blue);
  }
  for (int step = 1; step <= kSteps; ++step) {
    StepAll(game, [&](std::size_t) { return Components{red, green, blue}; });
    WaitMicroseconds(game, delay);
  }
}

void FadeToTarget(Game& game, int delay) {
  const Palette& t = game.targetPalette;
  for (int step = 1; step <= kSteps; ++step) {
    StepAll(game, [&](std::size_t i) { return Components{t.red[i], t.green[i], t.blue[i]}; });
    WaitMicroseconds(game, delay);
  }
}

}  // namespace ri3
