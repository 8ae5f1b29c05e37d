#include "record/animation_encoders.hpp"

#include "record/gif_animation.hpp"
#include "record/webp_animation.hpp"

namespace ri3 {

const AnimationEncoders& LinkedAnimationEncoders() {
  static constexpr AnimationEncoders encoders{
      []() -> std::unique_ptr<AnimationEncoder> { return std::make_unique<GifEncoder>(); },
      []() -> std::unique_ptr<AnimationEncoder> { return std::make_unique<WebpEncoder>(); },
  };
  return encoders;
}

}  // namespace ri3
