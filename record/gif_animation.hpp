#pragma once
// The animation as a GIF, made in memory with giflib: the sixteen registers (and the arrow's two colours) are
// each frame's own exact palette, the pixels that keep their colour its transparent index. Played in a loop.

#include <cstdint>
#include <memory>

#include "record/animation.hpp"

namespace ri3 {

class GifEncoder final : public AnimationEncoder {
 public:
  // A GIF's delay is a 16-bit count of hundredths.
  static constexpr std::uint32_t kMaxDelay = 65535;

  std::uint32_t maxDelay() const override { return kMaxDelay; }
  int alignment(int) const override { return 1; }
  void Encode(AnimationFrame& frame) const override;
  std::vector<std::uint8_t> Assemble(int width, int height,
                                     std::span<const std::shared_ptr<AnimationFrame>> frames) const override;
};

}  // namespace ri3
