#include "tests/support/gif_reader.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace ri3::test {

namespace {

struct Source {
  const std::string& bytes;
  std::size_t at = 0;
};

// giflib's read callback: a count below the one asked for, down to 0 at the end of the string, is
// how it learns that the data has run out.
int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto& source = *static_cast<Source*>(gif->UserData);
  const std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(count), source.bytes.size() - source.at);
  std::memcpy(out, source.bytes.data() + source.at, n);
  source.at += n;
  return static_cast<int>(n);
}

// The loop count of the NETSCAPE2.0 application extension before the first frame (giflib keeps it there,
// its sub-block following as a continuation).
int LoopCount(const GifFileType* gif) {
  if (gif->ImageCount == 0) return -1;
  const SavedImage& first = gif->SavedImages[0];
  for (int b = 0; b + 1 < first.ExtensionBlockCount; ++b) {
    const ExtensionBlock& app = first.ExtensionBlocks[b];
    const ExtensionBlock& sub = first.ExtensionBlocks[b + 1];
    if (app.Function == APPLICATION_EXT_FUNC_CODE && app.ByteCount == 11 &&
        std::memcmp(app.Bytes, "NETSCAPE2.0", 11) == 0 && sub.Function == CONTINUE_EXT_FUNC_CODE &&
        sub.ByteCount >= 3 && sub.Bytes[0] == 1)
      return sub.Bytes[1] | sub.Bytes[2] << 8;
  }
  return -1;
}

// What becomes of the frame `done` before the next one is drawn.
void Dispose(const GifFrameInfo& done, int width, const GifCanvas& restored, GifCanvas& canvas) {
  if (done.disposal == DISPOSE_PREVIOUS) {
    canvas = restored;
  } else if (done.disposal == DISPOSE_BACKGROUND) {
    // Browsers clear to transparent, showing what is behind the picture: no colour of it.
    for (int y = done.y; y < done.y + done.h; ++y)
      std::fill_n(&canvas[static_cast<std::size_t>(y * width + done.x)], done.w, kNoColour);
  }
}

}  // namespace

std::optional<DecodedGif> DecodeGif(
    const std::string& bytes,
    const std::function<void(std::size_t, long long, const GifFrameInfo&, const GifCanvas&)>& each) {
  Source source{bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, ReadBytes, &error);
  if (!gif) return std::nullopt;
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int e = 0;
      DGifCloseFile(gif, &e);
    }
  } closer{gif};
  if (DGifSlurp(gif) != GIF_OK) return std::nullopt;
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  out.loops = LoopCount(gif);
  GifCanvas canvas(static_cast<std::size_t>(out.width) * out.height, kNoColour);
  GifCanvas restored;  // the picture a frame to be disposed of by restoring came over
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    if (i > 0) Dispose(out.frames.back(), out.width, restored, canvas);
    GifFrameInfo info;
    info.x = image.ImageDesc.Left;
    info.y = image.ImageDesc.Top;
    info.w = image.ImageDesc.Width;
    info.h = image.ImageDesc.Height;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      info.delay = control.DelayTime;
      info.transparent = control.TransparentColor;
      info.disposal = control.DisposalMode;
    }
    if (info.disposal == DISPOSE_PREVIOUS) restored = canvas;
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    info.colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap->ColorCount : 0;
    if (!map || info.x + info.w > out.width || info.y + info.h > out.height) return std::nullopt;
    for (int y = 0; y < info.h; ++y)
      for (int x = 0; x < info.w; ++x) {
        const int index = image.RasterBits[y * info.w + x];
        if (index == info.transparent) continue;
        if (index >= map->ColorCount) return std::nullopt;
        const GifColorType c = map->Colors[index];
        canvas[static_cast<std::size_t>((info.y + y) * out.width + info.x + x)] =
            std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
      }
    if (each) each(static_cast<std::size_t>(i), out.totalDelay, info, canvas);
    out.totalDelay += info.delay;
    out.frames.push_back(info);
  }
  return out;
}

}  // namespace ri3::test
