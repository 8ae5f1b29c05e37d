// The floor the window benchmarks measure the game against: the least an SDL program does to show a picture
// of the game's size and then wait. It opens a window of 640x480 at the scale given (2 unless told), with the
// game's window flags and hints and the renderer the game would choose on this display (SDL's software
// renderer straight to the server where the X server offers no graphics card, SDL's first choice elsewhere),
// presents one frame of a streaming texture, says "shown first-frame" on stderr as the game's trace does,
// and waits in SDL_WaitEvent until the window is closed.
//   sdl_floor [--scale N]

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

bool ServerRendersOnGraphicsCard(Display* display) {
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // --scale N; --frames N --every MICROSECONDS: after the first frame, N more, each a whole new picture (as a
  // fade's step recolours the whole screen), presented on that beat, then the program ends.
  int scale = 2, frames = 0;
  long every = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--scale") scale = std::stoi(argv[i + 1]);
    if (option == "--frames") frames = std::stoi(argv[i + 1]);
    if (option == "--every") every = std::stol(argv[i + 1]);
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
    return 1;
  }
  // The game's window flags and hints, so that SDL does for both the same work.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                                        480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 1;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  const bool x11 = SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11;
  SDL_Renderer* renderer = nullptr;
  if (x11 && !ServerRendersOnGraphicsCard(wm.info.x11.display)) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  } else {
    renderer = SDL_CreateRenderer(window, -1, 0);
  }
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 640, 480)
               : nullptr;
  if (!texture) return 1;
  std::vector<Uint32> pixels(640 * 480, 0x202040);
  SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  std::fputs("shown first-frame\n", stderr);
  std::fflush(stderr);
  if (frames > 0) {
    std::fputs("begin frames\n", stderr);
    std::fflush(stderr);
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
      next += std::chrono::microseconds(every);
      std::this_thread::sleep_until(next);
      std::fill(pixels.begin(), pixels.end(), static_cast<Uint32>(0x010101 * (i & 0x3F)));
      SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 4);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    std::fputs("end frames\n", stderr);
    std::fflush(stderr);
    return 0;
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event))
    if (event.type == SDL_QUIT) break;
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
