#pragma once
// Turns the display into the picture a monitor showed: 640x480 true-colour pixels.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/display.hpp"

namespace ri3 {

// 0x00RRGGBB for a register value.
constexpr std::uint32_t PackRgb(Rgb6 c) {
  return (std::uint32_t{Expand6(c.red)} << 16) | (std::uint32_t{Expand6(c.green)} << 8) | Expand6(c.blue);
}

// The sixteen standard colours of the text screen.
extern const std::array<Rgb6, 16> kTextColours;

// Fills out (640 * 480 values 0x00RRGGBB). Graphics mode goes through the colour registers; text mode is
// drawn with the CP437 font at 640x400 and stretched to 480 rows. showCursor draws the text cursor (an
// underline).
void RenderScreen(const Display& display, std::span<std::uint32_t> out, bool showCursor = false);
// The same for rows first .. first + count - 1 of the 480 only; the rest of out is left as it was.
void RenderScreenRows(const Display& display, std::span<std::uint32_t> out, int first, int count,
                      bool showCursor = false);

// One row (0..479) of the text screen as the monitor shows it: 640 indices into kTextColours.
void RenderTextRow(const Display& display, int y, std::span<std::uint8_t> out, bool showCursor = false);

// The text screen as lines: rows 1..25 with trailing blanks and trailing empty rows left out. With sgr the
// colours are given as terminal escape sequences.
std::string TextScreenDump(const Display& display, bool sgr);

}  // namespace ri3
