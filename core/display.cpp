/*
 * Keeps the screen in memory as a grid of colour indices with sixteen registers, beside a separate
 * grid of text cells. Slanted lines and circles go pixel by pixel through SetPixel, which drops
 * what lies off the screen; horizontal runs and filled boxes clip first and write through Row,
 * which checks nothing. Printed text passes through PutChar and NewLine, which share the cursor.
 */
#include "core/display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ri3 {

// Bits 0, 1 and 2 of the index add 42 to blue, green and red, and bit 3 adds 21 to each component.
// Index 6 departs from this with green 21, which gives brown.
const std::array<Rgb6, 16> kDefaultRegisters = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},  // black, blue, green, cyan
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},  // red, magenta, brown, light grey
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},  // dark grey, light blue, light green, light cyan
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},  // light red, light magenta, yellow, white
}};

Display::Display() {
  registers_ = kDefaultRegisters;
}

void Display::EnterGraphicsMode() {
  mode_ = DisplayMode::Graphics;
  pixels_.fill(0);
  registers_ = kDefaultRegisters;
  ++generation_;
}

void Display::EnterTextMode() {
  mode_ = DisplayMode::Text;
  ClearText();
}

void Display::WriteRegister(int index, int red, int green, int blue) {
  registers_[static_cast<std::size_t>(index & 15)] = {static_cast<std::uint8_t>(red & 63),
                                                      static_cast<std::uint8_t>(green & 63),
                                                      static_cast<std::uint8_t>(blue & 63)};
  ++registerWrites_;
  ++generation_;
}

namespace {

// Calls plot(x, y) for every pixel of the connected line from (x1, y1) to (x2, y2), both ends included.
template <typename Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot plot) {
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // Keeping dy negative lets one loop serve every slope. From (0, 0) to (3, 1) err starts at 3 - 1
  // = 2 and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  int err = dx + dy;
  for (;;) {
    plot(x1, y1);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

}  // namespace

void Display::Line(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2) {  // the common case: a clipped horizontal run
    const int lo = std::max(std::min(x1, x2), 0), hi = std::min(std::max(x1, x2), kScreenWidth - 1);
    if (y1 < 0 || y1 >= kScreenHeight || lo > hi) return;
    std::fill_n(Row(lo, y1), hi - lo + 1, static_cast<std::uint8_t>(colour & 15));
    return;
  }
  WalkLine(x1, y1, x2, y2, [&](int x, int y) { SetPixel(x, y, colour); });
}

void Display::PatternLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern) {
  int bit = 15;
  WalkLine(x1, y1, x2, y2, [&](int x, int y) {
    if (pattern & (1u << bit)) SetPixel(x, y, colour);
    // Counts down from 15 to 0 and round again. It also moves on for off-screen pixels, so
    // clipping does not shift the pattern.
    bit = (bit + 15) % 16;
  });
}

void Display::Box(int x1, int y1, int x2, int y2, int colour) {
  Line(x1, y1, x2, y1, colour);
  Line(x1, y2, x2, y2, colour);
  Line(x1, y1, x1, y2, colour);
  Line(x2, y1, x2, y2, colour);
}

void Display::FilledBox(int x1, int y1, int x2, int y2, int colour) {
  const int lo = std::max(std::min(x1, x2), 0), hi = std::min(std::max(x1, x2), kScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
  if (lo > hi || top > bottom) return;
  for (int y = top; y <= bottom; ++y)
    std::fill_n(Row(lo, y), hi - lo + 1, static_cast<std::uint8_t>(colour & 15));
}

void Display::Circle(int cx, int cy, int radius, int colour) {
  if (radius < 0) return;
  // Midpoint circle: the eight symmetric points of each step along the first octant.
  int x = radius, y = 0, err = 1 - radius;
  while (x >= y) {
    const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
    for (const auto& p : pts) SetPixel(cx + p[0], cy + p[1], colour);
    ++y;
    // y has already moved on when err is updated. Radius 3 gives err -2, 1, 2 at the points (3,
    // 0), (3, 1), (2, 2); radius 0 plots the centre alone.
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

void Display::ClearText() {
  text_.fill(TextCell{' ', textColour_});
  cursorRow_ = cursorColumn_ = 1;
  ++generation_;
}

void Display::SetTextColours(int foreground, int background) {
  textColour_ = static_cast<std::uint8_t>((foreground & 15) | ((background & 15) << 4));
}

void Display::LocateCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kTextRows);
  cursorColumn_ = std::clamp(column, 1, kTextColumns);
  ++generation_;
}

void Display::PutChar(char c) {
  // The wrap waits for the next character: column 80 leaves the cursor at 81, so PrintLine with
  // exactly 80 characters uses one row, not two.
  if (cursorColumn_ > kTextColumns) NewLine();
  text_[static_cast<std::size_t>((cursorRow_ - 1) * kTextColumns + (cursorColumn_ - 1))] =
      TextCell{static_cast<std::uint8_t>(c), textColour_};
  ++cursorColumn_;
}

void Display::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kTextRows) {
    ++cursorRow_;
    return;
  }
  // On the bottom row the text moves up instead and the cursor row stays 25. A forward copy suits
  // this overlap, as the target starts before the source.
  std::copy(text_.begin() + kTextColumns, text_.end(), text_.begin());
  std::fill(text_.end() - kTextColumns, text_.end(), TextCell{' ', textColour_});
}

void Display::PrintLine(std::string_view text) {
  for (char c : text) PutChar(c);
  NewLine();
  ++generation_;
}

std::string CentredTitleLine(std::string_view title) {
  // For 10 characters half is 5.5; 33.5 and 34.5 both round to 34, and 34 + 1 + 10 + 1 + 34 = 80.
  const double half = (static_cast<double>(title.size()) + 1) / 2;
  // One run rounds down and the other up, so the line is always 80 characters.
  const auto left = static_cast<std::size_t>(std::nearbyint(39 - half));
  const auto right = static_cast<std::size_t>(std::nearbyint(40 - half));
  return std::string(left, ' ') + '"' + std::string(title) + '"' + std::string(right, ' ');
}

}  // namespace ri3
