/*
 * Turns a Display into 32-bit pixels or into terminal text. RenderScreen looks colours up in a
 * table of 16, filled from the display's registers in graphics mode and from kTextColours in text
 * mode. TextScreenDump reads the same text cells and leaves out blank space at the ends of rows
 * and below the last row in use.
 */
#include "host/screen_render.hpp"

#include "host/cp437_font.hpp"

namespace ri3 {

const std::array<Rgb6, 16> kTextColours = kDefaultRegisters;

void RenderScreen(const Display& display, std::span<std::uint32_t> out, bool showCursor) {
  if (display.mode() == DisplayMode::Graphics) {
    std::array<std::uint32_t, 16> lut{};
    for (int i = 0; i < 16; ++i) lut[static_cast<std::size_t>(i)] = PackRgb(display.ReadRegister(i));
    const auto& px = display.pixels();
    for (std::size_t i = 0; i < px.size(); ++i) out[i] = lut[px[i]];
    return;
  }
  std::array<std::uint32_t, 16> lut{};
  for (std::size_t i = 0; i < 16; ++i) lut[i] = PackRgb(kTextColours[i]);
  for (int y = 0; y < kScreenHeight; ++y) {
    const int sy = y * 400 / kScreenHeight;  // 400 text-mode lines stretched over 480
    const int row = sy / 16 + 1, glyphRow = sy % 16;
    std::uint32_t* line = &out[static_cast<std::size_t>(y * kScreenWidth)];
    for (int column = 1; column <= kTextColumns; ++column) {
      const TextCell& cell = display.Cell(row, column);
      std::uint8_t bits =
          kCp437Font[static_cast<std::size_t>(cell.character) * 16 + static_cast<std::size_t>(glyphRow)];
      // The cursor fills the lowest two of the 16 glyph lines in the cell's own text colour.
      if (showCursor && row == display.cursorRow() && column == display.cursorColumn() && glyphRow >= 14)
        bits = 0xFF;
      const std::uint32_t fg = lut[cell.colour & 15], bg = lut[(cell.colour >> 4) & 15];
      for (int b = 0; b < 8; ++b) *line++ = (bits & (0x80 >> b)) ? fg : bg;
    }
  }
}

std::string TextScreenDump(const Display& display, bool sgr) {
  // ANSI colour numbers for the text colours (the PC's order of red and blue is the other way round).
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string out;
  std::string pendingRows;
  for (int row = 1; row <= kTextRows; ++row) {
    int last = kTextColumns;
    // With sgr a space on a coloured background is visible, so it ends the trimming.
    while (last >= 1 && display.Cell(row, last).character == ' ' &&
           (!sgr || ((display.Cell(row, last).colour >> 4) & 15) == 0))
      --last;
    std::string line;
    int current = -1;
    for (int column = 1; column <= last; ++column) {
      const TextCell& cell = display.Cell(row, column);
      if (sgr && cell.colour != current) {
        current = cell.colour;
        const int fg = current & 15, bg = (current >> 4) & 15;
        // Colour 0x1F has fg 15 and bg 1, giving 97 and 44. The leading 0 resets what the previous
        // cell set.
        line += "\x1b[0;" + std::to_string((fg & 8) ? 90 + kAnsi[fg & 7] : 30 + kAnsi[fg & 7]) + ";" +
                std::to_string((bg & 8) ? 100 + kAnsi[bg & 7] : 40 + kAnsi[bg & 7]) + "m";
      }
      const auto c = cell.character;
      line += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    if (sgr && current != -1) line += "\x1b[0m";
    pendingRows += line + "\n";
    // Empty rows wait in pendingRows until a row with content follows; those at the bottom are
    // never written out.
    if (!line.empty()) {
      out += pendingRows;
      pendingRows.clear();
    }
  }
  return out;
}

}  // namespace ri3
