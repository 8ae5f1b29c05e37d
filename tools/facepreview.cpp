// Composes faces from the built data set the way the result scene does and writes them as PNG: one face, or a
// grid of sample faces (every choice of every board, both variants, on the narrowest and the widest face).
// --help gives the options, from the table below.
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
#include "tools/tool_command_line.hpp"

namespace {

using ri3::Display;
using ri3::FaceMeasures;
using ri3::FaceSelection;

// The cell cut from the screen around the composition area (x 282..380, y 174..274).
constexpr int kCellX = 258, kCellY = 170, kCellW = 124, kCellH = 110;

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

struct Settings {
  std::string data, out;
  FaceMeasures measures = ri3::kFaceMeasuresAtStart;
  FaceSelection selection{1, 1, 1, 1, 5, 0, 0, 0};
  bool grid = false, help = false;
  int scale = 2, onlyBoard = 0;
};

using V = const std::string&;

constexpr ri3::OptionRow<Settings> kOptions[] = {
    {"--data", "DIR", "read the face parts from the data set in DIR",
     [](Settings& s, V v) { s.data = ri3::PathValue("--data", "a folder", v); }},
    {"--out", "FILE.png", "write the face, or the grid, to FILE.png",
     [](Settings& s, V v) { s.out = ri3::PathValue("--out", "a file name", v); }},
    {"--measures", "M1,M2,M3",
     "the face's half-widths at 20, 40 and 50 pixels below its top, each in the range "
     "of the face shape board (default 21,19,14, where the board starts)",
     [](Settings& s, V v) {
       constexpr int kLow[] = {ri3::kFaceMeasuresSmallest[1], ri3::kFaceMeasuresSmallest[2],
                               ri3::kFaceMeasuresSmallest[3]};
       constexpr int kHigh[] = {ri3::kFaceMeasuresLargest[1], ri3::kFaceMeasuresLargest[2],
                                ri3::kFaceMeasuresLargest[3]};
       const std::vector<int> m = ri3::ParseWholeList("--measures", v, kLow, kHigh);
       for (std::size_t k = 0; k < 3; ++k) s.measures[k + 1] = static_cast<std::int16_t>(m[k]);
     }},
    {"--choices", "C2,C3,C4,C5,C6", "the choice on the boards 2 to 6, each 1 to 5 (default 1,1,1,1,5)",
     [](Settings& s, V v) {
       constexpr int kLow[] = {1, 1, 1, 1, 1}, kHigh[] = {5, 5, 5, 5, 5};
       const std::vector<int> c = ri3::ParseWholeList("--choices", v, kLow, kHigh);
       FaceSelection& f = s.selection;
       for (auto [choice, k] : {std::pair{&f.board2Choice, 0},
                                {&f.board3Choice, 1},
                                {&f.board4Choice, 2},
                                {&f.board5Choice, 3},
                                {&f.board6Choice, 4}})
         *choice = static_cast<std::int16_t>(c[static_cast<std::size_t>(k)]);
     }},
    {"--variants", "V2,V3,V6", "the variant on the boards 2, 3 and 6, each 0 or 1 (default 0,0,0)",
     [](Settings& s, V v) {
       constexpr int kLow[] = {0, 0, 0}, kHigh[] = {1, 1, 1};
       const std::vector<int> c = ri3::ParseWholeList("--variants", v, kLow, kHigh);
       s.selection.board2Variant = static_cast<std::int16_t>(c[0]);
       s.selection.board3Variant = static_cast<std::int16_t>(c[1]);
       s.selection.board6Variant = static_cast<std::int16_t>(c[2]);
     }},
    {"--grid", "",
     "instead of one face, every choice of every board, both variants, on the "
     "narrowest and the widest face",
     [](Settings& s, V) { s.grid = true; }},
    {"--board", "B", "the grid: only board B, 2 to 6",
     [](Settings& s, V v) { s.onlyBoard = ri3::ParseWhole("--board", v, 2, 6); }},
    {"--scale", "N", "N times the size, 1 to 8 (default 2)",
     [](Settings& s, V v) { s.scale = ri3::ParseWhole("--scale", v, 1, 8); }},
    ri3::HelpOption<Settings>(),
};

int Preview(const Settings& o) {
  if (o.data.empty() || o.out.empty()) throw ri3::UsageError("--data and --out are needed");
  if (o.onlyBoard != 0 && !o.grid) throw ri3::UsageError("--board is a row of the --grid");
  const auto palette = ResultColours();
  // The game's own composition reads the parts through its file services, which trace to a host.
  ri3::HeadlessHost host(ri3::HostConfig{});
  auto game = std::make_unique<ri3::Game>();
  game->host = &host;
  const std::filesystem::path dataDir = std::filesystem::absolute(o.data);

  if (!o.grid) {
    Sheet sheet(1, 1, o.scale);
    ri3::tools::ComposeFacePreview(*game, dataDir, o.measures, o.selection);
    sheet.PutCell(0, 0, game->display, palette);
    ri3::WritePng(o.out, sheet.width, sheet.height, sheet.pixels);
    return 0;
  }

  const FaceMeasures narrow{0, 20, 16, 9}, wide{0, 24, 21, 18};
  struct Row {
    int board, variant;
    const FaceMeasures* face;
  };
  std::vector<Row> rows;
  for (int board = 2; board <= 6; ++board) {
    if (o.onlyBoard != 0 && board != o.onlyBoard) continue;
    const int variants = board == 4 || board == 5 ? 1 : 2;
    for (int variant = 0; variant < variants; ++variant) {
      rows.push_back({board, variant, &narrow});
      rows.push_back({board, variant, &wide});
    }
  }
  Sheet sheet(5, static_cast<int>(rows.size()), o.scale);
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
  ri3::WritePng(o.out, sheet.width, sheet.height, sheet.pixels);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return ri3::tools::RunTool<Settings>({"facepreview", kOptions,
                                        "Composes faces from a built data set the way the result scene does "
                                        "and writes them as PNG: one face, "
                                        "or a grid of sample faces."},
                                       argc, argv, Preview);
}
