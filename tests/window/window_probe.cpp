// A small program on the real window host, for the window test and the window benchmarks. Its modes:
//   window_probe clicks [--scale N]  prints "ready", then "mouse BUTTONS X Y" at every change of the buttons
//   window_probe idle [--scale N]    polls the mouse as a board waiting for a click does, printing nothing
//   window_probe busy [--scale N]    prints "busy", waits 50 times 30 ms, then goes on as "clicks"
//   window_probe fades [--scale N]   the shaded-face scene's timed steps (64 + 64 fade steps of 30 ms, then
//                                    8 frames of 40 ms), traced as the scene "ShadedFace"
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

using namespace ri3;

namespace {

void DrawTestCard(Display& display) {
  for (int band = 0; band < 16; ++band) display.FilledBox(band * 40, 0, band * 40 + 39, 479, band);
  display.Box(0, 0, 639, 479, 15);
}

void Clicks(Game& game, bool print) {
  game.host->MouseShow();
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
  WindowSettings settings{0, false, std::filesystem::current_path()};
  if (argc > 3 && std::string(argv[2]) == "--scale") settings.scale = std::stoi(argv[3]);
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
  DrawTestCard(game->display);
  try {
    if (mode == "fades") {
      Fades(*game);
    } else if (mode == "busy") {
      std::puts("busy");
      std::fflush(stdout);
      for (int step = 0; step < 50; ++step) WaitMicroseconds(*game, 30000);
      Clicks(*game, true);
    } else {
      Clicks(*game, mode == "clicks");
    }
  } catch (const QuitRequested&) {
    std::puts("quit");
  }
  return 0;
}
