#pragma once
// The animations' file formats, one row each. The recorders make an animation in the format its file's name
// says; the command line checks a name against the rows and --help lists them; the README's and the manual
// page's lists are held to them by a test. A new format is its row and its encoder, which goes into the table
// of record/animation_encoders.hpp.

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "record/animation.hpp"

namespace ri3 {

struct AnimationFormat {
  std::string_view extension;  // ".webp", lower case; a name ending in it in any letter case is this format
  std::string_view name;       // "WebP"
  std::string_view
      described;  // "a lossless animated WebP": how --help and the documentation name such a file (Tr)
  // Makes the format's encoder. Null in the browser, which builds no format's encoder (it has neither giflib
  // nor libwebp) and whose entry refuses an animation before the run.
  std::unique_ptr<AnimationEncoder> (*encoder)();
};

// Every format; the first is the one a name with none of their extensions is written as.
std::span<const AnimationFormat> AnimationFormats();
// The format a file of this name is written as.
const AnimationFormat& AnimationFormatOf(const std::filesystem::path& path);
// Whether the name ends in one of the formats' extensions (a name that is only the extension does not).
bool HasAnimationExtension(const std::filesystem::path& path);
// An animation in that format (Animation says what scale and threads are).
std::unique_ptr<Animation> MakeAnimation(const AnimationFormat& format, int scale, int threads = 0);

}  // namespace ri3
