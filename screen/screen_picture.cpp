#include "screen/screen_picture.hpp"

#include <algorithm>
#include <span>

#include "screen/arrow_cursor.hpp"
#include "screen/screen_render.hpp"

namespace ri3 {

void ComposePicture(const Display& display, bool arrow, int arrowX, int arrowY, ScreenPicture& out) {
  out.pixels.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  if (display.mode() == DisplayMode::Graphics) {
    for (int i = 0; i < 16; ++i) out.palette[static_cast<std::size_t>(i)] = PackRgb(display.ReadRegister(i));
    std::copy(display.pixels().begin(), display.pixels().end(), out.pixels.begin());
  } else {
    for (std::size_t i = 0; i < 16; ++i) out.palette[i] = PackRgb(kTextColours[i]);
    for (int y = 0; y < kScreenHeight; ++y)
      RenderTextRow(display, y,
                    std::span<std::uint8_t>(out.pixels)
                        .subspan(static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth));
  }
  out.palette[ScreenPicture::kArrowOutline] = 0x000000;
  out.palette[ScreenPicture::kArrowFill] = 0xFFFFFF;
  out.arrow = arrow;
  if (arrow)
    DrawArrow<std::uint8_t>(out.pixels, arrowX, arrowY, ScreenPicture::kArrowOutline,
                            ScreenPicture::kArrowFill);
}

}  // namespace ri3
