// A small program on the real window host, for the window test and the window benchmarks. Its modes:
//   window_probe clicks [--scale N]  prints "ready", then "mouse BUTTONS X Y" at every change of the buttons
//   window_probe idle [--scale N]    polls the mouse as a board waiting for a click does, printing nothing
//   window_probe busy [--scale N]    prints "busy", waits 50 times 30 ms, then goes on as "clicks"
//   window_probe fades [--scale N]   the shaded-face scene's timed steps (64 + 64 fade steps of 30 ms, then
//                                    8 frames of 40 ms), traced as the scene "ShadedFace"
// After the mode: --scale N, --scaling crisp|fit (else what the window keeps, as the game does), --lines (the
// picture of lines one pixel wide instead of the test card, and no arrow over it: see DrawLines).
// Closing the window or Ctrl+Q ends it with status 0.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "gfx/palette.hpp"
#include "gfx/waits.hpp"
#include "host/sdl_window.hpp"
#include "host/window_choices.hpp"

using namespace ri3;

namespace {

void DrawTestCard(Display& display) {
  for (int band = 0; band < 16; ++band) display.FilledBox(band * 40, 0, band * 40 + 39, 479, band);
  display.Box(0, 0, 639, 479, 15);
}

// White lines one pixel wide on black, every column and every row of the screen among them, each a few
// pixels from the next, so that a line lost on the way to the window shows: in the top left and bottom right
// quarters vertical lines, in the others horizontal ones; each quarter in 8 bands, band b's lines on the
// columns (rows) b, b + 8, b + 16, ... of its quarter.
void DrawLines(Display& display) {
  display.FilledBox(0, 0, 639, 479, 0);
  for (int quarter = 0; quarter < 4; ++quarter) {
    const int x0 = quarter % 2 * 320, y0 = quarter / 2 * 240;
    const bool vertical = quarter == 0 || quarter == 3;
    for (int band = 0; band < 8; ++band)
      if (vertical) {
        const int top = y0 + band * 30;
        for (int x = x0 + band; x < x0 + 320; x += 8) display.Line(x, top, x, top + 29, 15);
      } else {
        const int left = x0 + band * 40;
        for (int y = y0 + band; y < y0 + 240; y += 8) display.Line(left, y, left + 39, y, 15);
      }
  }
}

void Clicks(Game& game, bool print, bool arrow) {
  if (arrow) game.host->MouseShow();
  if (print) {
    std::puts("ready");
    std::fflush(stdout);
  }
  MouseState last = game.host->ReadMouse();
  for (;;) {
    const MouseState m = game.host->ReadMouse();
    game.host->ReadMouse();  // a board tests its hot spots with further reads
    if (print && m.buttons != last.buttons) {
      std::printf("mouse %d %d %d\n", m.buttons, m.x, m.y);
      std::fflush(stdout);
    }
    last = m;
  }
}

// How late each wait of the fades ended, from its start.
struct Lateness {
  double worst = 0, total = 0;
  int count = 0;
};
Lateness lateness;

void TimedWait(Game& game, int micros) {
  const auto begin = std::chrono::steady_clock::now();
  WaitMicroseconds(game, micros);
  const double late =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count() - micros;
  lateness.worst = std::max(lateness.worst, late);
  lateness.total += late;
  ++lateness.count;
}

void Fades(Game& game) {
  game.host->Trace("begin", "ShadedFace");
  for (int step = 63; step >= 0; --step) {
    for (int i = 0; i < 16; ++i) WriteColourRegister(game, i, step, step, step);
    TimedWait(game, 30000);
  }
  game.display.FilledBox(0, 0, 639, 479, 0);
  for (int step = 0; step < 64; ++step) {
    for (int i = 0; i < 16; ++i) WriteColourRegister(game, i, step, step * i / 15, 0);
    TimedWait(game, 30000);
  }
  for (int frame = 0; frame < 8; ++frame) {
    game.display.FilledBox(80, 50, 287, 110, frame + 8);
    TimedWait(game, 30000);
    TimedWait(game, 10000);
  }
  for (int row = 1; row <= 60; ++row)
    for (int x = -40; x <= 40; ++x) game.display.SetPixel(320 + x, 200 + row, 12);
  game.host->Trace("end", "ShadedFace");
  std::fprintf(stderr, "waits %d, late by %.0f us at most, %.0f us on average\n", lateness.count,
               lateness.worst, lateness.total / lateness.count);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "clicks";
  WindowSettings settings;
  settings.capturesDir = std::filesystem::current_path();
  settings.choicesFile = UserWindowChoicesFile();
  settings.scaling = ReadScalingChoice(settings.choicesFile).value_or(Scaling::kCrisp);
  bool lines = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--scale" && i + 1 < argc) settings.scale = std::stoi(argv[++i]);
    if (a == "--scaling" && i + 1 < argc) settings.scaling = ScalingNamed(argv[++i]).value_or(Scaling::kCrisp);
    if (a == "--lines") lines = true;
  }
  HostConfig config;
  config.trace = mode == "fades";
  auto host = MakeWindowHost(config, settings);
  if (!host) {
    std::fputs("window_probe: no display\n", stderr);
    return 1;
  }
  auto game = std::make_unique<Game>();
  game->host = host.get();
  host->AttachDisplay(game->display);
  game->display.EnterGraphicsMode();
  if (lines)
    DrawLines(game->display);
  else
    DrawTestCard(game->display);
  try {
    if (mode == "fades") {
      Fades(*game);
    } else if (mode == "busy") {
      std::puts("busy");
      std::fflush(stdout);
      for (int step = 0; step < 50; ++step) WaitMicroseconds(*game, 30000);
      Clicks(*game, true, !lines);
    } else {
      Clicks(*game, mode == "clicks", !lines);
    }
  } catch (const QuitRequested&) {
    std::puts("quit");
  }
  return 0;
}
