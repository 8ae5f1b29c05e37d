#include "record/animation_formats.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

#include "core/translations.hpp"
#include "record/animation_encoders.hpp"

namespace ri3 {

namespace {

// A format's encoder (record/animation_encoders.hpp). The browser builds none.
#ifdef __EMSCRIPTEN__
constexpr std::unique_ptr<AnimationEncoder> (*kGifEncoder)() = nullptr;
constexpr std::unique_ptr<AnimationEncoder> (*kWebpEncoder)() = nullptr;
#else
std::unique_ptr<AnimationEncoder> MakeGifEncoder() {
  return TheAnimationEncoders().makeGifEncoder();
}
std::unique_ptr<AnimationEncoder> MakeWebpEncoder() {
  return TheAnimationEncoders().makeWebpEncoder();
}
constexpr auto kGifEncoder = MakeGifEncoder;
constexpr auto kWebpEncoder = MakeWebpEncoder;
#endif

constexpr AnimationFormat kFormats[] = {
    {".gif", "GIF", TrLater("an animated GIF"), kGifEncoder},
    {".webp", "WebP", TrLater("a lossless animated WebP"), kWebpEncoder},
};

std::string LowerExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

const AnimationFormat* Named(const std::filesystem::path& path) {
  const std::string extension = LowerExtension(path);
  const auto format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                   [&](const AnimationFormat& f) { return f.extension == extension; });
  return format == std::end(kFormats) ? nullptr : format;
}

}  // namespace

std::span<const AnimationFormat> AnimationFormats() {
  return kFormats;
}

const AnimationFormat& AnimationFormatOf(const std::filesystem::path& path) {
  const AnimationFormat* format = Named(path);
  return format ? *format : kFormats[0];
}

bool HasAnimationExtension(const std::filesystem::path& path) {
  return Named(path) != nullptr;
}

std::unique_ptr<Animation> MakeAnimation(const AnimationFormat& format, int scale, int threads) {
  if (!format.encoder) throw std::logic_error(std::string(format.name) + " animations are not built here");
  return std::make_unique<Animation>(format.encoder(), scale, threads);
}

}  // namespace ri3
