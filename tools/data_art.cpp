#include "tools/data_art.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace ri3::data {
namespace {

RgbaImage LoadSvg(const std::filesystem::path& path) {
  return RenderSvg(path, 0);
}

RgbaImage LoadPng(const std::filesystem::path& path) {
  // libpng's simplified reader needs the structure zeroed and its version set before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw BuildError(path.string() + ": " + image.message);
  image.format = PNG_FORMAT_RGBA;
  RgbaImage img{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  img.pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
  // The decoder writes straight into the vector with tightly packed rows, so Rgba must stay four
  // bytes in the order r, g, b, a.
  if (!png_image_finish_read(&image, nullptr, img.pixels.data(), 0, nullptr)) {
    const std::string msg = image.message;
    png_image_free(&image);
    throw BuildError(path.string() + ": " + msg);
  }
  return img;
}

// Thresholds 0 to 15, each once, so a share of s gives `high` exactly s cells in every 4x4 square,
// well spread. A share of 4 takes the cells with even x and even y.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// A share of 0 is all `low`, and 16 is all `high` because the thresholds stop at 15.
struct Choice {
  std::uint8_t low = 0, high = 0;  // the two colours a dithered pixel alternates between
  int share = 0;                   // of 16 Bayer cells, how many take `high`
};

// Squared distance in RGB, alpha left out. The first colour is in doubles so that mixes can be
// compared unrounded.
double Distance2(double r, double g, double b, const Rgba& c) {
  return (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
}

// The mix of two palette colours in 16ths that comes closest, mildly penalising mixes of far-apart colours
// so that flat areas stay flat and ramps dither between neighbours.
Choice BestMix(const Rgba& c, const std::array<Rgba, 16>& pal) {
  Choice best;
  double bestErr = std::numeric_limits<double>::max();
  // Starting j at i tries each pair once and includes the flat colours.
  for (int i = 0; i < 16; ++i)
    for (int j = i; j < 16; ++j) {
      const Rgba& p = pal[static_cast<std::size_t>(i)];
      const Rgba& q = pal[static_cast<std::size_t>(j)];
      const double dr = q.r - p.r, dg = q.g - p.g, db = q.b - p.b;
      const double span2 = dr * dr + dg * dg + db * db;
      int lo = 0, hi = 0;
      // Equal colours span no line to project on, and the division below would be by zero; the
      // single share 0 is enough.
      if (span2 == 0) {
        lo = hi = 0;
      } else {
        // Projects the colour on the line from p to q and tries the 16ths on either side. Grey 100
        // between black and white 255 gives t = 0.39, so shares 6 and 7. Clamping keeps colours
        // beyond the ends within 0 to 16.
        const double t = ((c.r - p.r) * dr + (c.g - p.g) * dg + (c.b - p.b) * db) / span2;
        lo = std::clamp(static_cast<int>(std::floor(t * 16)), 0, 16);
        hi = std::min(16, lo + 1);
      }
      for (int s = lo; s <= hi; ++s) {
        const double t = s / 16.0;
        // The penalty is zero for a pure colour and largest at an even mix, span2 / 16. For black
        // and white that is about 12192, enough for a closer pair to win.
        const double err =
            Distance2(p.r + dr * t, p.g + dg * t, p.b + db * t, c) + 0.25 * t * (1 - t) * span2;
        // Ties keep the first pair found. With 16 distinct colours, an exact match for colour 5 is
        // stored as the pair 0 and 5 with share 16, not as 5 and 5.
        if (err < bestErr) {
          bestErr = err;
          best = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j), s};
        }
      }
    }
  return best;
}

// Blends src over dst with src's corner at (ox, oy); pixels that fall outside dst are dropped, and
// dst never grows.
void AlphaOver(RgbaImage& dst, const RgbaImage& src, int ox, int oy) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      const int dx = x + ox, dy = y + oy;
      if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
      const Rgba& s = src.At(x, y);
      Rgba& d = dst.At(dx, dy);
      // An opaque source or an empty destination needs no blending. Past these tests both alphas
      // are above zero, so the division by oa is defined.
      if (s.a == 255 || d.a == 0) {
        if (s.a > 0 || d.a == 0) d = s;
        continue;
      }
      if (s.a == 0) continue;
      // Straight-alpha "over": red 200 at alpha 128 on opaque 100 gives oa = 1 and 200 * 0.502 +
      // 100 * 0.498, rounded to 150.
      const double sa = s.a / 255.0, da = d.a / 255.0, oa = sa + da * (1 - sa);
      auto mix = [&](double sc, double dc) {
        return static_cast<std::uint8_t>(std::lround((sc * sa + dc * da * (1 - sa)) / oa));
      };
      d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<std::uint8_t>(std::lround(oa * 255))};
    }
}

// The crop is left, top, width, height. It may touch the right and bottom edges but not pass them.
RgbaImage Crop(const RgbaImage& img, const std::array<int, 4>& c, const std::string& name) {
  if (c[0] < 0 || c[1] < 0 || c[0] + c[2] > img.width || c[1] + c[3] > img.height)
    throw BuildError(name + ": crop " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                     std::to_string(c[2]) + "," + std::to_string(c[3]) + " reaches beyond its " +
                     std::to_string(img.width) + "x" + std::to_string(img.height));
  RgbaImage out{c[2], c[3],
                std::vector<Rgba>(static_cast<std::size_t>(c[2]) * static_cast<std::size_t>(c[3]))};
  for (int y = 0; y < c[3]; ++y)
    for (int x = 0; x < c[2]; ++x) out.At(x, y) = img.At(c[0] + x, c[1] + y);
  return out;
}

}  // namespace

RgbaImage RenderSvg(const std::filesystem::path& path, int size) {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, decltype(&g_object_unref)> handle(
      rsvg_handle_new_from_file(path.c_str(), &error), &g_object_unref);
  if (!handle) {
    const std::string msg = error ? error->message : "cannot be read";
    if (error) g_error_free(error);
    throw BuildError(path.string() + ": " + msg);
  }
  double w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || w < 1 || h < 1)
    throw BuildError(path.string() + ": the SVG needs width and height in pixels");
  const int width = size > 0 ? size : static_cast<int>(std::lround(w));
  const int height = size > 0 ? size : static_cast<int>(std::lround(h));
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
    const std::string msg = error ? error->message : "cannot be drawn";
    if (error) g_error_free(error);
    throw BuildError(path.string() + ": " + msg);
  }
  cairo_surface_flush(surface.get());
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  RgbaImage img{width, height,
                std::vector<Rgba>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t p = 0;
      std::memcpy(&p, data + y * stride + x * 4, 4);
      const unsigned a = p >> 24;
      auto un = [a](unsigned c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
      };
      img.At(x, y) = {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), static_cast<std::uint8_t>(a)};
    }
  return img;
}


RgbaImage LoadSource(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) throw BuildError(path.string() + ": no such source");
  const auto ext = path.extension().string();
  // Only all-lower or all-upper extensions match; ".Png" is refused.
  if (ext == ".svg" || ext == ".SVG") return LoadSvg(path);
  if (ext == ".png" || ext == ".PNG") return LoadPng(path);
  throw BuildError(path.string() + ": sources are .svg or .png");
}

// Pixels with alpha below 128 stay colour 0 and not opaque, and skip the exact test. The rest are
// mapped by RGB alone, as if fully opaque.
Mapped MapToPalette(const RgbaImage& image, const Palette16& palette, bool dither, bool exact) {
  std::array<Rgba, 16> pal{};
  for (std::size_t i = 0; i < 16; ++i)
    pal[i] = {Expand6(palette[i].red), Expand6(palette[i].green), Expand6(palette[i].blue), 255};
  Mapped m{image.width, image.height, {}, {}};
  m.colour.assign(image.pixels.size(), 0);
  m.opaque.assign(image.pixels.size(), 0);
  // A choice depends only on RGB for one palette and mode, so each distinct colour is worked out
  // once; the position matters only at the Bayer test.
  std::unordered_map<std::uint32_t, Choice> cache;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgba& c = image.At(x, y);
      const std::size_t i = static_cast<std::size_t>(y * image.width + x);
      if (c.a < 128) continue;
      m.opaque[i] = 1;
      const std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
      auto it = cache.find(key);
      if (it == cache.end()) {
        Choice ch;
        if (dither) {
          ch = BestMix(c, pal);
        } else {
          double best = std::numeric_limits<double>::max();
          for (int p = 0; p < 16; ++p) {
            const double d = Distance2(c.r, c.g, c.b, pal[static_cast<std::size_t>(p)]);
            // Equal distances keep the lowest index. Both colours are the same, so the Bayer test
            // cannot change the result.
            if (d < best) best = d, ch = {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p), 0};
          }
        }
        // Runs only when a colour is first met, so the position reported is its first opaque pixel
        // in reading order.
        if (exact) {
          // A source colour counts as the palette's when each component is within 2 of its expansion,
          // whichever way the artist turned six bits into eight.
          bool found = false;
          for (const Rgba& p : pal)
            found =
                found || (std::abs(p.r - c.r) <= 3 && std::abs(p.g - c.g) <= 3 && std::abs(p.b - c.b) <= 3);
          if (!found) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", c.r, c.g, c.b);
            throw BuildError("colour " + std::string(hex) + " at (" + std::to_string(x) + ", " +
                             std::to_string(y) + ") is not in the palette");
          }
        }
        it = cache.emplace(key, ch).first;
      }
      const Choice& ch = it->second;
      m.colour[i] = kBayer[y & 3][x & 3] < ch.share ? ch.high : ch.low;
    }
  return m;
}

Block RenderArt(const Art& art, const Palette16& palette, const std::filesystem::path& assets,
                const LabelPainter& painter) {
  const std::string where = "line " + std::to_string(art.line) + " (" + art.source + ")";
  try {
    RgbaImage src = LoadSource(assets / art.source);
    if (art.crop) src = Crop(src, *art.crop, art.source);
    Mapped m;
    if (art.tile) {
      if (!art.under.empty() || !art.over.empty()) throw BuildError("tile= takes no under= or over=");
      // Mapped in the source's own coordinates, so the tiles match the picture they repeat, dither and all.
      const Mapped tile = MapToPalette(src, palette, art.dither, art.exact);
      const Point size = art.size.value_or(Point{src.width, src.height});
      m = {size.x, size.y, std::vector<std::uint8_t>(static_cast<std::size_t>(size.x * size.y)),
           std::vector<std::uint8_t>(static_cast<std::size_t>(size.x * size.y))};
      for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
          // The second remainder handles negative offsets, since % keeps the sign: -3 in a width
          // of 8 gives -3, then 5.
          const int tx = (((x + art.tile->x) % src.width) + src.width) % src.width;
          const int ty = (((y + art.tile->y) % src.height) + src.height) % src.height;
          const std::size_t from = static_cast<std::size_t>(ty * src.width + tx);
          const std::size_t to = static_cast<std::size_t>(y * size.x + x);
          m.colour[to] = tile.colour[from];
          m.opaque[to] = tile.opaque[from];
        }
    } else {
      // Without a size, the canvas just reaches the end of the shifted source; under and over
      // layers do not enlarge it and are clipped.
      const Point size = art.size.value_or(Point{art.offset.x + src.width, art.offset.y + src.height});
      RgbaImage canvas{size.x, size.y, std::vector<Rgba>(static_cast<std::size_t>(size.x * size.y))};
      // The order is the stacking order. Blending precedes mapping, so soft edges are matched as
      // the final mixed colours.
      for (const auto& u : art.under) AlphaOver(canvas, LoadSource(assets / u.source), u.at.x, u.at.y);
      AlphaOver(canvas, src, art.offset.x, art.offset.y);
      for (const auto& o : art.over) AlphaOver(canvas, LoadSource(assets / o.source), o.at.x, o.at.y);
      m = MapToPalette(canvas, palette, art.dither, art.exact);
    }
    // Painted after mapping, so labels go through neither the dither nor the exact test.
    for (const Label& l : art.labels) {
      if (!painter) throw BuildError("labels need the game's fonts (--fonts)");
      painter(m, l);
    }
    Block b{m.width, m.height, std::vector<std::uint8_t>(m.colour.size())};
    for (std::size_t i = 0; i < m.colour.size(); ++i) {
      // Mask and Sprite complement each other: (screen AND mask) OR sprite keeps the screen where
      // the art is transparent (15, 0) and shows the art where it is opaque (0, colour).
      switch (art.output) {
        case Output::Plain:
          b.colours[i] = m.opaque[i] ? m.colour[i] : static_cast<std::uint8_t>(art.background);
          break;
        case Output::Mask:
          b.colours[i] = m.opaque[i] ? 0 : 15;
          break;
        case Output::Sprite:
          b.colours[i] = m.opaque[i] ? m.colour[i] : 0;
          break;
      }
    }
    return b;
  } catch (const BuildError& e) {
    throw BuildError(where + ": " + e.what());
  }
}

}  // namespace ri3::data
