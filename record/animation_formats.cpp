/*
 * Picks the animation class for a format: Webp gets the WebP one, any other value falls through to
 * GIF.
 */
#include "record/animation.hpp"
#include "record/gif_animation.hpp"
#include "record/webp_animation.hpp"

namespace ri3 {

std::unique_ptr<Animation> MakeAnimation(AnimationFormat format, int scale, int threads) {
  if (format == AnimationFormat::Webp) return std::make_unique<WebpAnimation>(scale, threads);
  return std::make_unique<GifAnimation>(scale, threads);
}

}  // namespace ri3
