// Composes faces from the built data set the way the result scene does and writes them as PNG: one face, or a
// grid of sample faces (every choice of every board, both variants, on the narrowest and the widest face).
//
//   facepreview --data DIR --out FILE.png
//               [--measures M1,M2,M3] [--choices C2,C3,C4,C5,C6] [--variants V2,V3,V6] [--scale N]
//   facepreview --data DIR --out FILE.png --grid [--board B] [--scale N]
//
// The grid has one row of five faces per board, variant and face width, in the order board 2 A narrow, A
// wide, B narrow, B wide, board 3 likewise, board 4 narrow, wide, board 5 narrow, wide, board 6 A narrow ...
// B wide; the other boards keep choice 1 (board 6: nothing).

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx/palette_schemes.hpp"
#include "host/headless_host.hpp"
#include "record/png_writer.hpp"
#include "screen/screen_render.hpp"
#include "tools/face_preview.hpp"

namespace {

using ri3::Display;
using ri3::FaceMeasures;
using ri3::FaceSelection;

// The cell cut from the screen around the composition area (x 282..380, y 174..274).
constexpr int kCellX = 258, kCellY = 170, kCellW = 124, kCellH = 110;

std::vector<int> Numbers(const std::string& text, std::size_t count) {
  std::vector<int> values;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::stoi(item));
  if (values.size() != count)
    throw std::runtime_error("expected " + std::to_string(count) + " numbers: " + text);
  return values;
}

// The result scene's colours (scheme 4) as the monitor shows them.
std::array<std::uint32_t, 16> ResultColours() {
  std::array<std::uint32_t, 16> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = ri3::PackRgb(ri3::kScheme4[i]);
  return rgb;
}

struct Sheet {
  int width, height, scale;
  std::vector<std::uint32_t> pixels;
  Sheet(int columns, int rows, int s)
      : width(columns * kCellW * s),
        height(rows * kCellH * s),
        scale(s),
        pixels(static_cast<std::size_t>(width * height), 0x202020) {}
  void PutCell(int column, int row, const Display& display, const std::array<std::uint32_t, 16>& palette) {
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) {
        // A one-pixel grey gap between cells keeps neighbouring faces apart.
        const bool gap = x == kCellW - 1 || y == kCellH - 1;
        const std::uint32_t rgb =
            gap ? 0x505050 : palette[static_cast<std::size_t>(display.GetPixel(kCellX + x, kCellY + y))];
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const int px = (column * kCellW + x) * scale + dx, py = (row * kCellH + y) * scale + dy;
            pixels[static_cast<std::size_t>(py * width + px)] = rgb;
          }
      }
  }
};

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string data, out;
    FaceMeasures measures{0, 21, 19, 14};
    FaceSelection selection{1, 1, 1, 1, 5, 0, 0, 0};
    bool grid = false;
    int scale = 2, onlyBoard = 0;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--data")
        data = value();
      else if (arg == "--out")
        out = value();
      else if (arg == "--grid")
        grid = true;
      else if (arg == "--board")
        onlyBoard = std::stoi(value());
      else if (arg == "--scale")
        scale = std::stoi(value());
      else if (arg == "--measures") {
        const auto m = Numbers(value(), 3);
        for (std::size_t k = 0; k < 3; ++k) measures[k + 1] = static_cast<std::int16_t>(m[k]);
      } else if (arg == "--choices") {
        const auto c = Numbers(value(), 5);
        selection.board2Choice = static_cast<std::int16_t>(c[0]);
        selection.board3Choice = static_cast<std::int16_t>(c[1]);
        selection.board4Choice = static_cast<std::int16_t>(c[2]);
        selection.board5Choice = static_cast<std::int16_t>(c[3]);
        selection.board6Choice = static_cast<std::int16_t>(c[4]);
      } else if (arg == "--variants") {
        const auto v = Numbers(value(), 3);
        selection.board2Variant = static_cast<std::int16_t>(v[0]);
        selection.board3Variant = static_cast<std::int16_t>(v[1]);
        selection.board6Variant = static_cast<std::int16_t>(v[2]);
      } else
        throw std::runtime_error("unknown argument " + arg);
    }
    if (data.empty() || out.empty() || scale < 1)
      throw std::runtime_error("usage: facepreview --data DIR --out FILE.png [options]");
    const auto palette = ResultColours();
    // The game's own composition reads the parts through its file services, which trace to a host.
    ri3::HeadlessHost host(ri3::HostConfig{});
    auto game = std::make_unique<ri3::Game>();
    game->host = &host;
    const std::filesystem::path dataDir = std::filesystem::absolute(data);

    if (!grid) {
      Sheet sheet(1, 1, scale);
      ri3::tools::ComposeFacePreview(*game, dataDir, measures, selection);
      sheet.PutCell(0, 0, game->display, palette);
      ri3::WritePng(out, sheet.width, sheet.height, sheet.pixels);
      return 0;
    }

    const FaceMeasures narrow{0, 20, 16, 9}, wide{0, 24, 21, 18};
    struct Row {
      int board, variant;
      const FaceMeasures* face;
    };
    std::vector<Row> rows;
    for (int board = 2; board <= 6; ++board) {
      if (onlyBoard != 0 && board != onlyBoard) continue;
      const int variants = board == 4 || board == 5 ? 1 : 2;
      for (int variant = 0; variant < variants; ++variant) {
        rows.push_back({board, variant, &narrow});
        rows.push_back({board, variant, &wide});
      }
    }
    Sheet sheet(5, static_cast<int>(rows.size()), scale);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (int choice = 1; choice <= 5; ++choice) {
        FaceSelection s{1, 1, 1, 1, 5, 0, 0, 0};
        const auto c = static_cast<std::int16_t>(choice);
        const auto v = static_cast<std::int16_t>(rows[r].variant);
        switch (rows[r].board) {
          case 2:
            s.board2Choice = c, s.board2Variant = v;
            break;
          case 3:
            s.board3Choice = c, s.board3Variant = v;
            break;
          case 4:
            s.board4Choice = c;
            break;
          case 5:
            s.board5Choice = c;
            break;
          default:
            s.board6Choice = c, s.board6Variant = v;
            break;
        }
        ri3::tools::ComposeFacePreview(*game, dataDir, *rows[r].face, s);
        sheet.PutCell(choice - 1, static_cast<int>(r), game->display, palette);
      }
    ri3::WritePng(out, sheet.width, sheet.height, sheet.pixels);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "facepreview: %s\n", e.what());
    return 1;
  }
}
