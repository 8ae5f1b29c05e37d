#pragma once
// An animation as an outside player builds it up: ffmpeg decodes every frame over the ones before it, as the
// frames' disposal and transparency say, and tells each frame's start and a checksum of its picture.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/gif_reader.hpp"

namespace ri3::test {

struct ViewedFrame {
  long long start = 0;      // hundredths
  std::uint32_t adler = 0;  // Adler-32 of the picture's RGB bytes, row by row
};

// Every frame of the GIF at `path` as ffmpeg plays it; std::nullopt (and `why`) when ffmpeg cannot be run or
// refuses the file.
std::optional<std::vector<ViewedFrame>> FramesAsFfmpegPlaysThem(const std::filesystem::path& path,
                                                                std::string& why);

// The checksum ffmpeg gives a picture of that content (pixels 0x00RRGGBB).
std::uint32_t PictureChecksum(const GifCanvas& canvas);

}  // namespace ri3::test
