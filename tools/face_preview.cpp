#include "tools/face_preview.hpp"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace ri3::tools {

namespace {

// The outline as the face shape board draws it: 11 segments through 12 points, open at the top.
void DrawOutline(Display& display, int cx, int ty, const FaceMeasures& m, int colour) {
  const std::array<std::array<int, 2>, 12> points{{{cx + 23, ty},
                                                   {cx + 23, ty + 10},
                                                   {cx + m[1], ty + 20},
                                                   {cx + m[2], ty + 40},
                                                   {cx + m[3], ty + 50},
                                                   {cx + 2, ty + 60},
                                                   {cx - 2, ty + 60},
                                                   {cx - m[3], ty + 50},
                                                   {cx - m[2], ty + 40},
                                                   {cx - m[1], ty + 20},
                                                   {cx - 23, ty + 10},
                                                   {cx - 23, ty}}};
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    display.Line(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], colour);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::array<int, 61> MeasureFaceProfile(const FaceMeasures& measures) {
  auto display = std::make_unique<Display>();
  display->EnterGraphicsMode();
  DrawOutline(*display, 285, 223, measures, 14);
  std::array<int, 61> profile{};
  for (int y = 223; y <= 283; ++y) {
    int x = 285;
    while (x <= 345 && display->GetPixel(x, y) != 14) ++x;
    profile[static_cast<std::size_t>(y - 223)] = x - 285;
  }
  return profile;
}

void DrawShadedFace(Display& display, const std::array<int, 61>& profile) {
  for (int row = 1; row <= 60; ++row) {
    const int w = profile[static_cast<std::size_t>(row - 1)];
    for (int a = -90; a <= 90; ++a) {
      const int x = static_cast<int>(std::nearbyint(w * std::sin(a * 3.1415926 / 180)));
      const int colour = a <= -60 ? 14 : a <= -45 ? 13 : a <= 44 ? 12 : a <= 59 ? 11 : 10;
      display.SetPixel(320 + x, 200 + row, colour);
    }
  }
}

PartBlock ReadBankBlock(const std::filesystem::path& file, int n, int slot) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot open");
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 7 || bytes[0] != 0xFD)
    throw std::runtime_error(file.string() + ": no memory image header");
  const std::size_t length = bytes[5] | (bytes[6] << 8);
  if (bytes.size() < 7 + length) throw std::runtime_error(file.string() + ": shorter than its length field");
  const std::size_t start = 7 + static_cast<std::size_t>(slot) * static_cast<std::size_t>(n + 1) * 2;
  const std::size_t end = 7 + length;
  auto word = [&](std::size_t at) {
    if (at + 2 > end) throw std::runtime_error(file.string() + ": block past the end of the data");
    return bytes[at] | (bytes[at + 1] << 8);
  };
  PartBlock block;
  block.width = word(start);
  block.height = word(start + 2);
  const std::size_t strip = static_cast<std::size_t>(block.width + 7) / 8;
  const std::size_t size = 4 + 4 * strip * static_cast<std::size_t>(block.height);
  if (size > static_cast<std::size_t>(n + 1) * 2)
    throw std::runtime_error(file.string() + ": block larger than its slot");
  if (start + size > end) throw std::runtime_error(file.string() + ": block past the end of the data");
  block.pixels.resize(static_cast<std::size_t>(block.width * block.height));
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      int colour = 0;
      for (std::size_t plane = 0; plane < 4; ++plane) {
        const std::size_t at =
            start + 4 + (static_cast<std::size_t>(y) * 4 + plane) * strip + static_cast<std::size_t>(x / 8);
        colour |= ((bytes[at] >> (7 - x % 8)) & 1) << plane;
      }
      block.pixels[static_cast<std::size_t>(y * block.width + x)] = static_cast<std::uint8_t>(colour);
    }
  return block;
}

std::filesystem::path FindDataFile(const std::filesystem::path& dir, std::string_view name) {
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (SameName(entry.path().filename().string(), name)) return entry.path();
  throw std::runtime_error((dir / name).string() + ": not found");
}

void DrawPart(Display& display, int x, int y, const PartBlock& mask, const PartBlock& sprite) {
  for (int r = 0; r < mask.height; ++r)
    for (int c = 0; c < mask.width; ++c)
      display.SetPixel(x + c, y + r, display.GetPixel(x + c, y + r) & mask.At(c, r));
  for (int r = 0; r < sprite.height; ++r)
    for (int c = 0; c < sprite.width; ++c)
      display.SetPixel(x + c, y + r, display.GetPixel(x + c, y + r) ^ sprite.At(c, r));
}

std::vector<PartLayer> FaceLayers(const FaceSelection& s) {
  std::vector<PartLayer> layers{
      {"DATA1.BSP", "DATA1.SPR", s.board2Choice, 286, 179},
      {"DATA3.BSP", s.board3Variant == 0 ? "DATA3A.SPR" : "DATA3B.SPR", s.board3Choice, 286, 179},
      {"DATA4.BSP", "DATA4.SPR", s.board4Choice, 286, 179},
      {"DATA5.BSP", "DATA5.SPR", s.board5Choice, 286, 205}};
  if (s.board6Choice != 5)
    layers.push_back({s.board6Variant == 0 ? "DATA6A.BSP" : "DATA6B.BSP",
                      s.board6Variant == 0 ? "DATA6A.SPR" : "DATA6B.SPR", s.board6Choice, 286, 182});
  layers.push_back(
      {"DATA2.BSP", s.board2Variant == 0 ? "DATA2A.SPR" : "DATA2B.SPR", s.board2Choice, 286, 179});
  return layers;
}

void SmoothFace(Display& display) {
  for (int y = 174; y <= 274; ++y)
    for (int x = 282; x <= 380; ++x) {
      const int s = 3 * display.GetPixel(x, y) + display.GetPixel(x, y - 1) + display.GetPixel(x - 1, y) +
                    display.GetPixel(x, y + 1) + display.GetPixel(x + 1, y);
      display.SetPixel(x, y, static_cast<int>(std::lround(s / 7.0)));
    }
}

void ComposeFacePreview(Display& display, const std::filesystem::path& dataDir, const FaceMeasures& measures,
                        const FaceSelection& selection, bool smooth) {
  display.EnterGraphicsMode();
  DrawShadedFace(display, MeasureFaceProfile(measures));
  for (const PartLayer& layer : FaceLayers(selection)) {
    const PartBlock mask = ReadBankBlock(FindDataFile(dataDir, layer.maskFile), 3172, layer.slot);
    const PartBlock sprite = ReadBankBlock(FindDataFile(dataDir, layer.spriteFile), 3172, layer.slot);
    DrawPart(display, layer.x, layer.y, mask, sprite);
  }
  if (smooth) SmoothFace(display);
}

}  // namespace ri3::tools
