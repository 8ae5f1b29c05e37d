#pragma once
// The animation as a lossless animated WebP, made in memory with libwebp: each frame's rectangle compressed
// on its own by libwebp's lossless encoder (pixels that keep their colour fully transparent, blended over the
// frame below), the frames put together by its muxer. Played in a loop. Delays are the same hundredths as the
// GIF's, written in milliseconds.

#include <cstdint>
#include <memory>

#include "record/animation.hpp"

namespace ri3 {

class WebpEncoder final : public AnimationEncoder {
 public:
  // A WebP frame's duration is a 24-bit count of milliseconds.
  static constexpr std::uint32_t kMaxDelay = 0xFFFFFF / 10;

  WebpEncoder();

  std::uint32_t maxDelay() const override { return kMaxDelay; }
  // A frame's offset is stored halved: it must be even in the file's pixels.
  int alignment(int scale) const override { return scale % 2 == 0 ? 1 : 2; }
  void Encode(AnimationFrame& frame) const override;
  std::vector<std::uint8_t> Assemble(int width, int height,
                                     std::span<const std::shared_ptr<AnimationFrame>> frames) const override;
};

}  // namespace ri3
