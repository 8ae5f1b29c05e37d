#include "screen/screen_render.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

#include "screen/cp437_font.hpp"

namespace ri3 {

const std::array<Rgb6, 16> kTextColours = kDefaultRegisters;

namespace {

// For each glyph row byte, 0xFF in the byte of every pixel whose bit is set: the leftmost pixel (bit 7) is
// the lowest address, that is the lowest byte of a little-endian word.
static_assert(std::endian::native == std::endian::little);
constexpr std::array<std::uint64_t, 256> kGlyphByteMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned pixel = 0; pixel < 8; ++pixel)
      if (bits & (0x80u >> pixel)) masks[bits] |= std::uint64_t{0xFF} << (8 * pixel);
  return masks;
}();

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels at a time: each colour component is a 16-entry byte table, looked up with one shuffle.
// A window converts a whole frame like this at every step of a fade.
__attribute__((target("ssse3"))) void ConvertSsse3(const std::uint8_t* pixels, std::uint32_t* out,
                                                   std::size_t count, const std::array<Rgb6, 16>& registers) {
  alignas(16) std::uint8_t red[16], green[16], blue[16];
  for (std::size_t i = 0; i < 16; ++i) {
    red[i] = Expand6(registers[i].red);
    green[i] = Expand6(registers[i].green);
    blue[i] = Expand6(registers[i].blue);
  }
  const __m128i r = _mm_load_si128(reinterpret_cast<const __m128i*>(red));
  const __m128i g = _mm_load_si128(reinterpret_cast<const __m128i*>(green));
  const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(blue));
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t i = 0; i + 16 <= count; i += 16) {
    const __m128i index = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
    const __m128i pr = _mm_shuffle_epi8(r, index), pg = _mm_shuffle_epi8(g, index),
                  pb = _mm_shuffle_epi8(b, index);
    const __m128i bgLow = _mm_unpacklo_epi8(pb, pg), bgHigh = _mm_unpackhi_epi8(pb, pg);
    const __m128i r0Low = _mm_unpacklo_epi8(pr, zero), r0High = _mm_unpackhi_epi8(pr, zero);
    __m128i* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLow, r0Low));  // 0x00RRGGBB: blue is the lowest byte
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLow, r0Low));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHigh, r0High));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHigh, r0High));
  }
}
#endif

}  // namespace

void RenderScreen(const Display& display, std::span<std::uint32_t> out, bool showCursor) {
  RenderScreenRows(display, out, 0, kScreenHeight, showCursor);
}

void RenderScreenRows(const Display& display, std::span<std::uint32_t> out, int first, int count,
                      bool showCursor) {
  const bool graphics = display.mode() == DisplayMode::Graphics;
  const std::array<Rgb6, 16>& colours = graphics ? display.registers() : kTextColours;
  std::array<std::uint32_t, 16> lut{};
  for (std::size_t i = 0; i < 16; ++i) lut[i] = PackRgb(colours[i]);
  auto convert = [&](const std::uint8_t* indices, std::uint32_t* to, std::size_t pixels) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_supports("ssse3")) {
      ConvertSsse3(indices, to, pixels, colours);
      return;
    }
#endif
    for (std::size_t i = 0; i < pixels; ++i) to[i] = lut[indices[i]];
  };
  const auto from = static_cast<std::size_t>(first) * kScreenWidth;
  if (graphics) {
    convert(display.pixels().data() + from, out.data() + from,
            static_cast<std::size_t>(count) * kScreenWidth);
    return;
  }
  std::array<std::uint8_t, kScreenWidth> indices{};
  int previousLine = -1;
  for (int y = first; y < first + count; ++y) {
    std::uint32_t* line = &out[static_cast<std::size_t>(y * kScreenWidth)];
    // Stretching 400 lines over 480 shows every fifth line twice: copy it rather than draw it again.
    if (const int textLine = y * 400 / kScreenHeight; textLine == previousLine) {
      std::copy(line - kScreenWidth, line, line);
      continue;
    } else {
      previousLine = textLine;
    }
    RenderTextRow(display, y, indices, showCursor);
    convert(indices.data(), line, indices.size());
  }
}

void RenderTextRow(const Display& display, int y, std::span<std::uint8_t> out, bool showCursor) {
  const int sy = y * 400 / kScreenHeight;  // 400 text-mode lines stretched over 480
  const int row = sy / 16 + 1, glyphRow = sy % 16;
  for (int column = 1; column <= kTextColumns; ++column) {
    const TextCell& cell = display.Cell(row, column);
    std::uint8_t bits =
        kCp437Font[static_cast<std::size_t>(cell.character) * 16 + static_cast<std::size_t>(glyphRow)];
    if (showCursor && row == display.cursorRow() && column == display.cursorColumn() && glyphRow >= 14)
      bits = 0xFF;
    // Eight pixels at once: the glyph row's bits spread to whole bytes choose the foreground or background.
    constexpr std::uint64_t kEveryByte = 0x0101010101010101;
    const std::uint64_t mask = kGlyphByteMasks[bits];
    const std::uint64_t pixels =
        (mask & (kEveryByte * (cell.colour & 15u))) | (~mask & (kEveryByte * ((cell.colour >> 4) & 15u)));
    std::memcpy(&out[static_cast<std::size_t>(column - 1) * 8], &pixels, sizeof pixels);
  }
}

std::string TextScreenDump(const Display& display, bool sgr) {
  // ANSI colour numbers for the text colours (the PC's order of red and blue is the other way round).
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string out;
  std::string pendingRows;
  for (int row = 1; row <= kTextRows; ++row) {
    int last = kTextColumns;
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
        line += "\x1b[0;" + std::to_string((fg & 8) ? 90 + kAnsi[fg & 7] : 30 + kAnsi[fg & 7]) + ";" +
                std::to_string((bg & 8) ? 100 + kAnsi[bg & 7] : 40 + kAnsi[bg & 7]) + "m";
      }
      const auto c = cell.character;
      line += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    if (sgr && current != -1) line += "\x1b[0m";
    pendingRows += line + "\n";
    if (!line.empty()) {
      out += pendingRows;
      pendingRows.clear();
    }
  }
  return out;
}

}  // namespace ri3
