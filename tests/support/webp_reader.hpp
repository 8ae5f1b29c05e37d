#pragma once
// Reading animated WebP files back with libwebp (its demuxer for the frames as written, its animation
// decoder for the pictures a viewer shows), frame by frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/gif_reader.hpp"

namespace ri3::test {

struct WebpFrameInfo {
  int x = 0, y = 0, w = 0, h = 0;
  int durationMs = 0;
  bool blends = false;    // drawn over the frame below (transparent pixels let it through)
  bool lossless = false;  // a VP8L bitstream
};

struct DecodedWebp {
  int width = 0, height = 0;
  bool animated = false;  // false: a still picture, told as one frame of no duration
  int loops = -1;         // 0: for ever
  std::vector<WebpFrameInfo> frames;
  long long totalMs = 0;
};

// Decodes `bytes`; `each` (if given) sees every frame with the millisecond it starts at and the whole
// picture after it (0x00RRGGBB). std::nullopt when libwebp refuses the file or a pixel of a picture is not
// opaque.
std::optional<DecodedWebp> DecodeWebp(
    const std::string& bytes,
    const std::function<void(std::size_t index, long long startMs, const WebpFrameInfo&, const GifCanvas&)>&
        each = {});

}  // namespace ri3::test
