#pragma once
// Reading animated GIFs back with giflib, frame by frame, as a viewer shows them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ri3::test {

struct GifFrameInfo {
  int x = 0, y = 0, w = 0, h = 0;
  int delay = 0;         // hundredths of a second
  int transparent = -1;  // -1: none
  int colours = 0;       // entries of the frame's own colour table (0: it has none)
  int disposal = 0;      // what becomes of the frame before the next is drawn (giflib's DISPOSE_*)
};

struct DecodedGif {
  int width = 0, height = 0;
  std::vector<GifFrameInfo> frames;
  long long totalDelay = 0;  // hundredths
  int loops = -1;            // the NETSCAPE2.0 loop count: 0 for ever; -1 none (played once)
};

// The whole picture after a frame, 0x00RRGGBB, width x height; kNoColour where nothing is drawn.
using GifCanvas = std::vector<std::uint32_t>;
inline constexpr std::uint32_t kNoColour = 0xFF000000u;

// Decodes `bytes`; `each` (if given) sees every frame with the hundredth it starts at and the picture after
// it, built up as a viewer builds it: before a frame is drawn, the one before it is disposed of as it says
// (left in place, its rectangle cleared, or the picture before it restored). std::nullopt when giflib refuses the file or a frame uses a colour its table does not have.
std::optional<DecodedGif> DecodeGif(
    const std::string& bytes,
    const std::function<void(std::size_t index, long long startAt, const GifFrameInfo&, const GifCanvas&)>&
        each = {});

}  // namespace ri3::test
