// The data-set viewer: renders picture files, banks (every slot, numbered), text pictures and font files to
// PNG, or a piece of a screen shot enlarged, or a contact sheet of a data set (--help: the options, from the
// table below). Banks take their bounds and files their palette from the game's table of data files, or from
// --n and --k and --palette.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "record/png_writer.hpp"
#include "screen/cp437_font.hpp"
#include "screen/screen_render.hpp"
#include "text/fonts.hpp"
#include "tools/data_art.hpp"
#include "tools/data_formats.hpp"
#include "tools/tool_command_line.hpp"

namespace fs = std::filesystem;
using namespace ri3::data;

namespace {

constexpr std::uint32_t kBackdrop = 0x303848;  // between pictures: a blue-grey no palette uses
constexpr std::uint32_t kInk = 0xE0E0E0;

struct Canvas {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  Canvas(int w, int h, std::uint32_t fill)
      : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y * width + x)] = c;
  }
  void Blit(const Canvas& c, int ox, int oy) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        Set(ox + x, oy + y, c.pixels[static_cast<std::size_t>(y * c.width + x)]);
  }
  // Text in the text screen's 8x16 font.
  void Text(int x, int y, std::string_view s, std::uint32_t colour) {
    for (char ch : s) {
      for (int r = 0; r < 16; ++r) {
        const std::uint8_t bits =
            ri3::kCp437Font[static_cast<std::size_t>(static_cast<unsigned char>(ch)) * 16 + r];
        for (int b = 0; b < 8; ++b)
          if (bits & (0x80 >> b)) Set(x + b, y + r, colour);
      }
      x += 8;
    }
  }
};

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BuildError(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Canvas Render(const Block& b, const Palette16& pal, int scale) {
  Canvas c(b.width * scale, b.height * scale, 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const std::uint32_t rgb = ri3::PackRgb(pal[b.At(x, y)]);
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) c.Set(x * scale + dx, y * scale + dy, rgb);
    }
  return c;
}

// Blocks side by side with their slot numbers above, wrapped at about maxWidth.
Canvas RenderSlots(const std::vector<Block>& blocks, int first, const Palette16& pal, int scale,
                   int maxWidth) {
  std::vector<std::pair<int, int>> at;
  int x = 0, y = 0, rowH = 0, w = 0;
  for (std::size_t i = first; i < blocks.size(); ++i) {
    const int bw = std::max(blocks[i].width * scale, 24), bh = blocks[i].height * scale + 18;
    if (x > 0 && x + bw > maxWidth) x = 0, y += rowH + 6, rowH = 0;
    at.emplace_back(x, y);
    x += bw + 8;
    w = std::max(w, x);
    rowH = std::max(rowH, bh);
  }
  Canvas c(std::max(w - 8, 1), y + rowH, kBackdrop);
  for (std::size_t i = first; i < blocks.size(); ++i) {
    const auto [px, py] = at[i - first];
    c.Text(px, py, std::to_string(i), kInk);
    if (blocks[i].width == 0) c.Text(px + 8 * static_cast<int>(std::to_string(i).size()) + 4, py, "-", kInk);
    c.Blit(Render(blocks[i], pal, scale), px, py + 18);
  }
  return c;
}

Canvas RenderFont(const std::vector<std::uint8_t>& bytes, bool hangul, int scale) {
  // Hangul: 360 glyphs of 16x16, 20 to a row; Latin: 256 glyphs of 8x16, 32 to a row.
  const int glyphs = hangul ? 360 : 256, gw = hangul ? 16 : 8, perRow = hangul ? 20 : 32;
  const int rows = (glyphs + perRow - 1) / perRow;
  Canvas c((perRow * (gw + 2)) * scale, rows * 18 * scale, 0x000000);
  for (int g = 0; g < glyphs; ++g)
    for (int r = 0; r < 16; ++r) {
      const std::size_t at =
          hangul ? static_cast<std::size_t>(32 * g + 2 * r) : static_cast<std::size_t>(16 * g + r);
      if (at + (hangul ? 1 : 0) >= bytes.size()) continue;
      const int bits = hangul ? (bytes[at] << 8) | bytes[at + 1] : bytes[at] << 8;
      for (int b = 0; b < gw; ++b)
        if (bits & (0x8000 >> b))
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              c.Set(((g % perRow) * (gw + 2) + b) * scale + dx, ((g / perRow) * 18 + r) * scale + dy,
                    0xFFFFFF);
    }
  return c;
}

// Renders one data file; bounds for a bank come from the table unless given.
Canvas RenderFile(const fs::path& path, const Palette16& pal, int scale,
                  std::optional<std::pair<int, int>> bounds, int maxWidth) {
  const std::string name = path.filename().string();
  const auto bytes = ReadAll(path);
  const FileLimits* lim = FindLimits(name);
  if (lim && lim->kind == FileKind::Font) return RenderFont(bytes, lim->name == ri3::kHangulFontFile, scale);
  if (bytes.size() > 20 && bytes[1] == 'P') return Render(DecodeTextPicture(bytes), pal, scale);
  const auto data = MemoryImageData(bytes);
  if (!bounds && lim && lim->kind == FileKind::Bank) bounds = std::pair{lim->n, lim->k};
  if (bounds) return RenderSlots(DecodeBank(data, bounds->first, bounds->second), 1, pal, scale, maxWidth);
  return Render(DecodeBlock(data), pal, scale);
}

// Every data file in the folder, in the order of the game's table, in a flowing grid with their names and
// palettes.
Canvas Sheet(const fs::path& dir) {
  constexpr int kWidth = 1400;
  struct Item {
    std::string title;
    Canvas picture;
  };
  std::vector<Item> items;
  std::vector<std::pair<const FileLimits*, fs::path>> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (const FileLimits* lim = FindLimits(e.path().filename().string()); lim && e.is_regular_file())
      files.emplace_back(lim, e.path());
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [lim, p] : files) {
    const Palette16* found = FindPalette(lim->palette);
    const Palette16 pal = found ? *found : Palette16{};
    Canvas one = RenderFile(p, pal, 1, std::nullopt, kWidth);
    // Small pictures are shown twice as large, so their pixels can be judged.
    if (one.width <= kWidth / 2 - 20 && one.height <= 300) one = RenderFile(p, pal, 2, std::nullopt, kWidth);
    const std::string palette(lim->palette);
    items.push_back({p.filename().string() + (palette.empty() ? "" : "  " + palette), std::move(one)});
  }
  std::vector<std::pair<int, int>> at;
  int x = 10, y = 10, rowH = 0;
  for (const Item& it : items) {
    const int w = std::max(it.picture.width, 8 * static_cast<int>(it.title.size()));
    if (x > 10 && x + w > kWidth - 10) x = 10, y += rowH + 16, rowH = 0;
    at.emplace_back(x, y);
    x += w + 20;
    rowH = std::max(rowH, it.picture.height + 20);
  }
  Canvas sheet(kWidth, y + rowH + 10, kBackdrop);
  for (std::size_t i = 0; i < items.size(); ++i) {
    sheet.Text(at[i].first, at[i].second, items[i].title, kInk);
    sheet.Blit(items[i].picture, at[i].first, at[i].second + 18);
  }
  return sheet;
}

struct Settings {
  fs::path file, out, sheet, shot;
  std::optional<std::array<int, 4>> crop;
  std::string palette;
  int scale = 1;
  std::optional<int> n, k;
  bool help = false;
};

using V = const std::string&;

constexpr ri3::OptionRow<Settings> kOptions[] = {
    {"", "FILE", "the data file to show: a picture, a bank (every slot, numbered), a text picture or a font",
     [](Settings& s, V v) {
       if (!s.file.empty()) throw ri3::UsageError("one FILE at a time, not '" + v + "' too");
       s.file = v;
     }},
    {"--out", "PNG", "write the picture to PNG",
     [](Settings& s, V v) { s.out = ri3::PathValue("--out", "a file name", v); }},
    {"--palette", "NAME",
     "FILE in the palette S2, S3, S4, BOARD or CREDITS (default: the one the game shows it in)",
     [](Settings& s, V v) {
       if (!FindPalette(v))
         throw ri3::UsageError("--palette wants S2, S3, S4, BOARD or CREDITS, not '" + v + "'");
       s.palette = v;
     }},
    {"--scale", "S", "S times the size, 1 to 16 (default 1)",
     [](Settings& s, V v) { s.scale = ri3::ParseWhole("--scale", v, 1, 16); }},
    {"--n", "N", "FILE as a bank of bounds (0..N, 0..K), for a file the game's table does not know",
     [](Settings& s, V v) { s.n = ri3::ParseWhole("--n", v, 0, 255); }},
    {"--k", "K", "the bank's other bound, with --n",
     [](Settings& s, V v) { s.k = ri3::ParseWhole("--k", v, 1, 255); }},
    {"--shot", "PNG", "instead of FILE, a piece of a screen shot, enlarged",
     [](Settings& s, V v) { s.shot = ri3::PathValue("--shot", "a file name", v); }},
    {"--crop", "X,Y,W,H", "the piece of --shot's picture (default: all of it)",
     [](Settings& s, V v) {
       constexpr int kLow[] = {0, 0, 1, 1}, kHigh[] = {4095, 4095, 4096, 4096};
       const std::vector<int> c = ri3::ParseWholeList("--crop", v, kLow, kHigh);
       s.crop = std::array{c[0], c[1], c[2], c[3]};
     }},
    {"--sheet", "DIR",
     "instead of FILE, a contact sheet of every data file in DIR, each in the palette "
     "the game shows it in",
     [](Settings& s, V v) { s.sheet = ri3::PathValue("--sheet", "a folder", v); }},
    ri3::HelpOption<Settings>(),
};

// A piece of a screen shot, enlarged.
Canvas ShotPiece(const Settings& s) {
  const RgbaImage img = LoadSource(s.shot);
  const std::array<int, 4> crop = s.crop.value_or(std::array{0, 0, img.width, img.height});
  Canvas result(crop[2] * s.scale, crop[3] * s.scale, kBackdrop);
  for (int y = 0; y < crop[3] * s.scale; ++y)
    for (int x = 0; x < crop[2] * s.scale; ++x) {
      const int sx = crop[0] + x / s.scale, sy = crop[1] + y / s.scale;
      if (sx < 0 || sy < 0 || sx >= img.width || sy >= img.height) continue;
      const Rgba& p = img.At(sx, sy);
      result.Set(x, y, (std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b);
    }
  return result;
}

Canvas OneFile(const Settings& s) {
  std::string palette = s.palette;
  if (palette.empty())
    if (const FileLimits* lim = FindLimits(s.file.filename().string())) palette = lim->palette;
  const Palette16 pal = palette.empty() ? ri3::kDefaultRegisters : *FindPalette(palette);
  std::optional<std::pair<int, int>> bounds;
  if (s.n) bounds = std::pair{*s.n, *s.k};
  return RenderFile(s.file, pal, s.scale, bounds, 1600);
}

int Show(const Settings& s) {
  if (s.out.empty()) throw ri3::UsageError("--out is needed");
  if ((!s.file.empty()) + (!s.shot.empty()) + (!s.sheet.empty()) != 1)
    throw ri3::UsageError("one of FILE, --shot and --sheet is needed");
  if (s.n.has_value() != s.k.has_value()) throw ri3::UsageError("--n and --k go together");
  if (s.crop && s.shot.empty()) throw ri3::UsageError("--crop is a piece of --shot's picture");
  const Canvas result = !s.shot.empty() ? ShotPiece(s) : !s.sheet.empty() ? Sheet(s.sheet) : OneFile(s);
  ri3::WritePng(s.out, result.width, result.height, result.pixels);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return ri3::tools::RunTool<Settings>(
      {"picview", kOptions,
       "The data-set viewer: renders a data file, a piece of a screen shot or a contact sheet of the data "
       "set to PNG. Banks take their bounds and files their palette from the game's table of data files."},
      argc, argv, Show);
}
