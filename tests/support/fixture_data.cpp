#include "tests/support/fixture_data.hpp"

#include <fstream>
#include <vector>

namespace ri3::test {

namespace {

void Put16(std::string& s, int v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

std::string MemoryImage(const std::string& data) {
  std::string s;
  s += static_cast<char>(0xFD);
  Put16(s, 0xA000);
  Put16(s, 0);
  Put16(s, static_cast<int>(data.size()));
  return s + data;
}

std::string Block(int width, int height, int colour) {
  std::string s;
  Put16(s, width);
  Put16(s, height);
  const int bytes = (width + 7) / 8;
  for (int r = 0; r < height; ++r)
    for (int plane = 0; plane < 4; ++plane)
      for (int b = 0; b < bytes; ++b) {
        const int bitsHere = std::min(8, width - 8 * b);
        const int mask = (0xFF << (8 - bitsHere)) & 0xFF;
        s += static_cast<char>(((colour >> plane) & 1) ? mask : 0);
      }
  return s;
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

std::string PictureFile(int width, int height, int colour) {
  return MemoryImage(Block(width, height, colour));
}

std::string BankFile(int n, int k, int width, int height, int colour) {
  const std::size_t slotBytes = static_cast<std::size_t>(n + 1) * 2;
  std::string data(slotBytes * static_cast<std::size_t>(k + 1), '\0');
  for (int slot = 1; slot <= k; ++slot) {
    const std::string b = Block(width, height, (slot + colour) & 15);
    data.replace(slotBytes * static_cast<std::size_t>(slot), b.size(), b);
  }
  return MemoryImage(data);
}

std::string TextPictureFile(int width, int height, int colour) {
  std::string s;
  auto line = [&](const std::string& text) { s += std::string(1, '\0') + text + "\r\n"; };
  line("Picture for TARVO+.\x1b");
  line(" " + std::to_string(width));
  line(" " + std::to_string(height));
  for (int r = 0; r < height; ++r)
    line(std::string(static_cast<std::size_t>(width), static_cast<char>(100 + colour)));
  return s;
}

void MakeFixtureDataSet(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  struct Bank {
    const char* name;
    int n, k;
  };
  const Bank banks[] = {
      {"BOARD0.SPR", 5152, 5},  {"BOARD1b.SPR", 452, 6},  {"BOARD2a.SPR", 3244, 5}, {"BOARD2b.SPR", 3244, 5},
      {"BOARD2c.SPR", 616, 2},  {"BOARD2d.SPR", 452, 4},  {"BOARD3a.SPR", 3244, 5}, {"BOARD3b.SPR", 3244, 5},
      {"BOARD3c.SPR", 616, 2},  {"BOARD4a.SPR", 3244, 5}, {"BOARD4b.SPR", 3244, 5}, {"BOARD5a.SPR", 3244, 5},
      {"BOARD5b.SPR", 3244, 5}, {"BOARD6a.SPR", 3244, 5}, {"BOARD6b.SPR", 3244, 5}, {"BOARD6c.SPR", 616, 2},
      {"LINE.SPR", 8644, 2},    {"ANI1.SPR", 6244, 4},    {"ANI2.SPR", 6244, 4},    {"ANI3.SPR", 4612, 6},
      {"ANI4.SPR", 4612, 6},    {"ANI5.SPR", 4612, 6},    {"ANI6.SPR", 4612, 5},    {"CIRCLE.SPR", 4132, 2},
      {"DATA1.BSP", 3172, 5},   {"DATA1.SPR", 3172, 5},   {"DATA2.BSP", 3172, 5},   {"DATA2a.SPR", 3172, 5},
      {"DATA2b.SPR", 3172, 5},  {"DATA3.BSP", 3172, 5},   {"DATA3a.SPR", 3172, 5},  {"DATA3b.SPR", 3172, 5},
      {"DATA4.BSP", 3172, 5},   {"DATA4.SPR", 3172, 5},   {"DATA5.BSP", 3172, 5},   {"DATA5.SPR", 3172, 5},
      {"DATA6A.BSP", 3172, 5},  {"DATA6B.BSP", 3172, 5},  {"DATA6A.SPR", 3172, 5},  {"DATA6B.SPR", 3172, 5},
      {"LVA.SPR", 2200, 5},     {"LVB.SPR", 2200, 5},     {"LVC.SPR", 2200, 5},     {"LVD.SPR", 2200, 5},
      {"LVE.SPR", 2200, 5},
  };
  for (const Bank& b : banks) Write(dir / b.name, BankFile(b.n, b.k, 4, 3, 1));
  for (const char* name :
       {"LOGO.SPR", "QOLM.SPR", "MV3.SPR", "BACK.SPR", "BOARD1.SPR", "BOARD1c.SPR",
        "BOARD2.SPR", "BOARD3.SPR", "BOARD4.SPR", "BOARD5.SPR", "BOARD6.SPR"})
    Write(dir / name, PictureFile(5, 4, 2));
  // The face shape board's editing area must cover the outline, so that each redraw wipes the one before.
  Write(dir / "BOARD1a.SPR", PictureFile(120, 120, 0));
  Write(dir / "BOARD1x.SPR", TextPictureFile(6, 5, 3));
  Write(dir / "BOARD2X.SPR", TextPictureFile(6, 5, 3));
  Write(dir / "HANGUL.FNT", std::string(11520, '\0'));
  Write(dir / "ENGLISH.FNT", std::string(4096, '\0'));
}

}  // namespace ri3::test
