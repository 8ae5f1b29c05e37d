#pragma once
// Turning art sources into blocks of palette indices: SVG and PNG rasterising, placing and compositing on a
// canvas, nearest-colour and ordered-dither mapping, labels, masks and sprites.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "tools/data_formats.hpp"
#include "tools/data_manifest.hpp"

namespace ri3::data {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct RgbaImage {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
  Rgba& At(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
  const Rgba& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Colour indices with a coverage flag: what a picture is before it becomes a plain block, a mask or a sprite.
struct Mapped {
  int width = 0, height = 0;
  std::vector<std::uint8_t> colour;
  std::vector<std::uint8_t> opaque;
};

// An SVG at its own pixel size, or a PNG; unpremultiplied 8-bit RGBA.
RgbaImage LoadSource(const std::filesystem::path& path);
// An SVG drawn at its own size in pixels, or fitted to a square of `size` pixels when that is above 0.
RgbaImage RenderSvg(const std::filesystem::path& path, int size);

// Nearest palette colour to every pixel (or ordered dithering between two palette colours); pixels with
// alpha below one half are transparent. `exact` refuses any opaque colour that is not a palette entry.
Mapped MapToPalette(const RgbaImage& image, const Palette16& palette, bool dither, bool exact);

// Draws a label onto the mapped picture with the game's fonts.
using LabelPainter = std::function<void(Mapped&, const Label&)>;

// The block one picture or slot describes. Sources are read relative to `assets`.
Block RenderArt(const Art& art, const Palette16& palette, const std::filesystem::path& assets,
                const LabelPainter& painter);

}  // namespace ri3::data
