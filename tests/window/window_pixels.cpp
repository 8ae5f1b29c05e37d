// What a real window shows, pixel by pixel, for the window test:
//   window_pixels grab WINDOW-ID OUT.png             the window's contents as the X server has them
//   window_pixels diff WINDOW.png SHOT.png SCALE [X Y]  against SHOT (640x480) at SCALE, the picture's corner
//                                                    at X, Y (default 0, 0): "FIRST LAST" of the picture's
//                                                    rows that differ, or "none"
//   window_pixels blocks WINDOW.png SCALE            how many SCALE x SCALE squares of the picture are not of
//                                                    one colour (0: every picture pixel a whole square)
//   window_pixels count WINDOW.png X0 Y0 X1 Y1 RRGGBB  how many pixels of that colour in the rectangle
//                                                    (X1, Y1 excluded)
//   window_pixels lines WINDOW.png X Y W H           the probe's picture of lines (window_probe --lines)
//                                                    shown at X, Y, W x H: "lost N outside M", N the lines
//                                                    with no light pixel where they fall, M the pixels not
//                                                    black outside the picture

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "record/png_writer.hpp"
#include "tests/support/png_reader.hpp"

namespace {

int Usage() {
  std::fputs("usage: window_pixels grab|diff|blocks|count ...\n", stderr);
  return 2;
}

int Grab(const char* id, const char* out) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return std::fputs("window_pixels: cannot open the display\n", stderr), 1;
  const Window window = std::strtoul(id, nullptr, 0);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes))
    return std::fputs("window_pixels: no such window\n", stderr), 1;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::fputs("window_pixels: cannot read the window\n", stderr), 1;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(attributes.width) * attributes.height);
  for (int y = 0; y < attributes.height; ++y)
    for (int x = 0; x < attributes.width; ++x)
      pixels[static_cast<std::size_t>(y) * attributes.width + x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  XDestroyImage(image);
  XCloseDisplay(display);
  ri3::WritePng(out, attributes.width, attributes.height, pixels);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  if (what == "grab" && argc == 4) return Grab(argv[2], argv[3]);
  const auto window = argc >= 3 ? ri3::test::ReadPng(argv[2]) : std::nullopt;
  if (!window) return Usage();
  const auto at = [&](const ri3::test::RgbImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
  };
  if (what == "diff" && (argc == 5 || argc == 7)) {
    const auto shot = ri3::test::ReadPng(argv[3]);
    const int scale = std::atoi(argv[4]);
    const int left = argc == 7 ? std::atoi(argv[5]) : 0, top = argc == 7 ? std::atoi(argv[6]) : 0;
    if (!shot || scale < 1 || left < 0 || top < 0 || window->width < left + shot->width * scale ||
        window->height < top + shot->height * scale)
      return Usage();
    int first = -1, last = -1;
    for (int y = 0; y < shot->height * scale; ++y)
      for (int x = 0; x < shot->width * scale; ++x)
        if (at(*window, left + x, top + y) != at(*shot, x / scale, y / scale)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    if (first < 0)
      std::puts("none");
    else
      std::printf("%d %d\n", first, last);
    return 0;
  }
  if (what == "blocks" && argc == 4) {
    const int scale = std::atoi(argv[3]);
    if (scale < 1) return Usage();
    int broken = 0;
    for (int by = 0; by + scale <= window->height; by += scale)
      for (int bx = 0; bx + scale <= window->width; bx += scale) {
        const std::uint32_t colour = at(*window, bx, by);
        bool whole = true;
        for (int y = by; y < by + scale && whole; ++y)
          for (int x = bx; x < bx + scale && whole; ++x) whole = at(*window, x, y) == colour;
        broken += !whole;
      }
    std::printf("%d\n", broken);
    return 0;
  }
  if (what == "count" && argc == 8) {
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]), x1 = std::atoi(argv[5]),
              y1 = std::atoi(argv[6]);
    const auto colour = static_cast<std::uint32_t>(std::strtoul(argv[7], nullptr, 16));
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, window->height); ++y)
      for (int x = std::max(0, x0); x < std::min(x1, window->width); ++x) n += at(*window, x, y) == colour;
    std::printf("%d\n", n);
    return 0;
  }
  if (what == "lines" && argc == 7) {
    const int left = std::atoi(argv[3]), top = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
    if (w < 1 || h < 1 || left < 0 || top < 0 || left + w > window->width || top + h > window->height)
      return Usage();
    const auto light = [&](int x, int y) {
      if (x < 0 || y < 0 || x >= window->width || y >= window->height) return false;
      const std::uint32_t p = at(*window, x, y);
      return std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF}) >= 0x40;
    };
    // Where a game position's middle falls in the window.
    const auto outX = [&](double gx) { return static_cast<int>(left + gx * w / 640); };
    const auto outY = [&](double gy) { return static_cast<int>(top + gy * h / 480); };
    int lost = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int x0 = quarter % 2 * 320, y0 = quarter / 2 * 240;
      const bool vertical = quarter == 0 || quarter == 3;
      for (int band = 0; band < 8; ++band)
        if (vertical) {
          const int y = outY(y0 + band * 30 + 15);
          for (int c = x0 + band; c < x0 + 320; c += 8) {
            const int x = outX(c + 0.5);
            lost += !(light(x - 1, y) || light(x, y) || light(x + 1, y));
          }
        } else {
          const int x = outX(x0 + band * 40 + 20);
          for (int r = y0 + band; r < y0 + 240; r += 8) {
            const int y = outY(r + 0.5);
            lost += !(light(x, y - 1) || light(x, y) || light(x, y + 1));
          }
        }
    }
    int outside = 0;
    for (int y = 0; y < window->height; ++y)
      for (int x = 0; x < window->width; ++x)
        if ((x < left || x >= left + w || y < top || y >= top + h) && at(*window, x, y) != 0) ++outside;
    std::printf("lost %d outside %d\n", lost, outside);
    return 0;
  }
  return Usage();
}
