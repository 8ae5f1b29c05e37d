#include "record/gif_animation.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace ri3 {

namespace {

constexpr std::size_t kColours = AnimationFrame::kColours;

// Where giflib writes: the bytes so far, and whether memory ran out taking more. Nothing may be thrown
// through giflib's C frames: running out is told back as a short write, and the encoder reports it after
// each call, since giflib passes over some short writes (a screen's width and height) without an error.
struct Sink {
  std::vector<std::uint8_t>& out;
  bool outOfMemory = false;
};

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) noexcept {
  auto& sink = *static_cast<Sink*>(gif->UserData);
  try {
    sink.out.insert(sink.out.end(), bytes, bytes + count);
  } catch (const std::bad_alloc&) {
    sink.outOfMemory = true;
    return 0;
  }
  return count;
}

[[noreturn]] void Fail(int error, bool outOfMemory) {
  if (outOfMemory || error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  const char* why = GifErrorString(error);
  throw std::runtime_error(std::string("GIF encoder: ") + (why ? why : "failed"));
}

struct MapDeleter {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapDeleter>;

// A giflib encoder writing into a vector, with the logical screen already written.
class Encoder {
 public:
  Encoder(std::vector<std::uint8_t>& out, int width, int height) : sink_{out} {
    int error = 0;
    gif_ = EGifOpen(&sink_, AppendBytes, &error);
    if (!gif_) Fail(error, false);
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR || sink_.outOfMemory) {
      const int failed = gif_->Error;
      EGifCloseFile(std::exchange(gif_, nullptr), &error);  // no destructor runs after a constructor throws
      Fail(failed, sink_.outOfMemory);
    }
  }
  // Closing writes the trailer; here only to free the encoder after a failure, whatever that write does.
  ~Encoder() {
    int error = 0;
    if (gif_) EGifCloseFile(gif_, &error);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  GifFileType* get() const { return gif_; }
  void Check(int result) const {
    if (result == GIF_ERROR || sink_.outOfMemory) Fail(gif_->Error, sink_.outOfMemory);
  }
  // Writes the trailer.
  void Close() {
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR || sink_.outOfMemory) Fail(error, sink_.outOfMemory);
  }

 private:
  Sink sink_;
  GifFileType* gif_ = nullptr;
};

}  // namespace

void GifEncoder::Encode(AnimationFrame& f) const {
  // Pixels that keep their colour are left transparent: the frame below shows through, and their long runs
  // cost next to nothing.
  constexpr std::uint8_t kKept = 0xFF;
  const AnimationFrame::Kept same = f.KeptColours();
  std::array<std::uint8_t, 32 * 32> shownAs{};  // (index now, index before) -> what the frame holds
  for (std::size_t a = 0; a < 32; ++a)
    for (std::size_t b = 0; b < 32; ++b)
      shownAs[a * 32 + b] = same[a * 32 + b] ? kKept : static_cast<std::uint8_t>(a);
  std::vector<std::uint8_t> shown(f.now.size());
  std::array<bool, 256> seen{};
  for (std::size_t i = 0; i < f.now.size(); ++i) {
    const std::uint8_t v = shownAs[f.now[i] * 32u + f.before[i]];
    shown[i] = v;
    seen[v] = true;
  }
  // The frame's own colour table holds only the colours it changes pixels to, and the transparent one, in the
  // smallest size GIF has room for: a fade step of three colours is coded in two bits a pixel, not four or five.
  std::array<std::uint8_t, kColours> slot{};
  std::array<std::uint32_t, kColours + 1> colours{};
  int count = 0;
  for (std::size_t i = 0; i < kColours; ++i) {
    if (!seen[i]) continue;
    // Registers that show the same colour (a fade from black has many) share one entry.
    const auto* shared = std::find(colours.begin(), colours.begin() + count, f.palette[i]);
    if (shared == colours.begin() + count) colours[static_cast<std::size_t>(count++)] = f.palette[i];
    slot[i] = static_cast<std::uint8_t>(shared - colours.begin());
  }
  f.mark = NO_TRANSPARENT_COLOR;
  if (seen[kKept]) f.mark = count++;
  int mapSize = 2;
  while (mapSize < count) mapSize *= 2;
  const ColourMap map(GifMakeMapObject(mapSize, nullptr));
  if (!map) throw std::bad_alloc();
  for (int i = 0; i < mapSize; ++i) {
    const std::uint32_t c = i < count ? colours[static_cast<std::size_t>(i)] : 0;
    map->Colors[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                      static_cast<GifByteType>(c)};
  }
  for (std::uint8_t& v : shown) v = v == kKept ? static_cast<std::uint8_t>(f.mark) : slot[v];
  // The frame alone as a GIF of its own; its image block is what goes into the animation.
  const int scale = f.scale;
  std::vector<std::uint8_t> bytes;
  Encoder encoder(bytes, kScreenWidth * scale, kScreenHeight * scale);
  const std::size_t begin = bytes.size();
  encoder.Check(
      EGifPutImageDesc(encoder.get(), f.x * scale, f.y * scale, f.w * scale, f.h * scale, false, map.get()));
  std::vector<GifPixelType> row(scale > 1 ? static_cast<std::size_t>(f.w) * scale : 0);
  for (int r = 0; r < f.h; ++r) {
    std::uint8_t* px = &shown[static_cast<std::size_t>(r) * f.w];
    if (scale > 1) {
      auto out = row.begin();
      for (int c = 0; c < f.w; ++c) out = std::fill_n(out, scale, px[c]);
      px = row.data();
    }
    for (int repeat = 0; repeat < scale; ++repeat) encoder.Check(EGifPutLine(encoder.get(), px, f.w * scale));
  }
  f.image.assign(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.end());
}

std::vector<std::uint8_t> GifEncoder::Assemble(
    int width, int height, std::span<const std::shared_ptr<AnimationFrame>> frames) const {
  std::vector<std::uint8_t> out;
  Encoder encoder(out, width, height);
  GifFileType* gif = encoder.get();
  // Played in a loop, as animated pictures are shared.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForEver[] = {1, 0, 0};
  encoder.Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
  encoder.Check(EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape));
  encoder.Check(EGifPutExtensionBlock(gif, sizeof kLoopForEver, kLoopForEver));
  encoder.Check(EGifPutExtensionTrailer(gif));
  for (const auto& frame : frames) {
    // Each frame stays until the next is drawn over it.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(frame->delay);
    control.TransparentColor = frame->mark;
    GifByteType bytes[4];
    const auto length = EGifGCBToExtension(&control, bytes);
    encoder.Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes));
    out.insert(out.end(), frame->image.begin(), frame->image.end());
  }
  encoder.Close();
  return out;
}

}  // namespace ri3
