#include "host/changed_rows.hpp"

#include <algorithm>
#include <cstring>

#include "screen/arrow_cursor.hpp"

namespace ri3 {

namespace {

// The rows of the picture the arrow covers with its tip at row y.
RowBand ArrowRows(int y) {
  const int first = std::clamp(y, 0, kScreenHeight), last = std::clamp(y + kArrowHeight, 0, kScreenHeight);
  return {first, last - first};
}

// One band over both, with any rows between them: rows 10..14 and 100..119 give first 10, count
// 110.
RowBand Union(RowBand a, RowBand b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int first = std::min(a.first, b.first);
  return {first, std::max(a.first + a.count, b.first + b.count) - first};
}

}  // namespace

RowBand ChangedRows::Next(const Display& display, const Shown& shown) {
  const bool graphics = display.mode() == DisplayMode::Graphics;
  const auto& pixels = display.pixels();
  RowBand band;
  // Past this test the last picture was a graphics one, so pixels_ is filled before the comparison
  // below reads it.
  if (!known_ || !graphics || !graphics_ || display.registers() != registers_) {
    band = kAllRows;
  } else {
    int first = 0, last = kScreenHeight;
    const auto row = [&](int y) { return static_cast<std::size_t>(y) * kScreenWidth; };
    while (first < last && std::memcmp(&pixels[row(first)], &pixels_[row(first)], kScreenWidth) == 0) ++first;
    while (last > first && std::memcmp(&pixels[row(last - 1)], &pixels_[row(last - 1)], kScreenWidth) == 0)
      --last;
    if (first < last) band = {first, last - first};
    if (shown.arrow != shown_.arrow ||
        (shown.arrow && (shown.arrowX != shown_.arrowX || shown.arrowY != shown_.arrowY))) {
      if (shown_.arrow) band = Union(band, ArrowRows(shown_.arrowY));
      if (shown.arrow) band = Union(band, ArrowRows(shown.arrowY));
    }
  }
  known_ = true;
  graphics_ = graphics;
  shown_ = shown;
  registers_ = display.registers();
  // A text picture leaves pixels_ old, but graphics_ is then false, so the next graphics picture
  // copies every row.
  if (graphics) {
    // Outside the band the rows are the same already.
    pixels_.resize(pixels.size());
    const auto from = static_cast<std::ptrdiff_t>(band.first) * kScreenWidth;
    std::copy(pixels.begin() + from,
              pixels.begin() + from + static_cast<std::ptrdiff_t>(band.count) * kScreenWidth,
              pixels_.begin() + from);
  }
  return band;
}

}  // namespace ri3
