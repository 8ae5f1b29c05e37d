/*
 * Encodes a run of screen pictures as a looping animated GIF in memory. A picture waits as pending
 * until a different one arrives, because only then is it known how long it was shown; it is then
 * written as the rectangle that differs from what the animation shows so far. Delays are filled in
 * after their frame is written, straight into the encoded bytes. Show is called as often as needed
 * and then Finish once, which writes the last pending picture and hands over the bytes.
 */
#include "host/gif_animation.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ri3 {

namespace {

// The library's output callback: UserData is the out vector given to EGifOpen, and returning count
// reports that all the bytes were taken.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto& out = *static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out.insert(out.end(), bytes, bytes + count);
  return count;
}

[[noreturn]] void Fail(int error) {
  const char* why = GifErrorString(error);
  throw std::runtime_error(std::string("GIF encoder: ") + (why ? why : "failed"));
}

void Check(GifFileType* gif, int result) {
  if (result == GIF_ERROR) Fail(gif->Error);
}

}  // namespace

struct GifAnimation::Encoder {
  std::vector<std::uint8_t> out;
  GifFileType* gif = nullptr;
  // Local colour tables: sixteen colours, or thirty-two when the arrow's two are in the frame.
  ColorMapObject* small = nullptr;
  ColorMapObject* large = nullptr;

  Encoder(int width, int height) {
    int error = 0;
    gif = EGifOpen(&out, AppendBytes, &error);
    if (!gif) Fail(error);
    EGifSetGifVersion(gif, true);
    small = GifMakeMapObject(16, nullptr);
    large = GifMakeMapObject(32, nullptr);
    // There is no global colour table, so each frame brings its own.
    Check(gif, EGifPutScreenDesc(gif, width, height, 8, 0, nullptr));
    // Played in a loop, as animated pictures are shared.
    static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForEver[] = {1, 0, 0};
    Check(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
    Check(gif, EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape));
    Check(gif, EGifPutExtensionBlock(gif, sizeof kLoopForEver, kLoopForEver));
    Check(gif, EGifPutExtensionTrailer(gif));
  }
  ~Encoder() {
    Close();
    GifFreeMapObject(small);
    GifFreeMapObject(large);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  void Close() {
    if (!gif) return;
    int error = 0;
    const int result = EGifCloseFile(gif, &error);
    // EGifCloseFile has let go of the handle, so it is cleared before Fail can throw, and a second
    // Close does nothing.
    gif = nullptr;
    if (result == GIF_ERROR) Fail(error);
  }

  // The graphic control block of a frame that stays until the next one; returns where its delay is.
  std::size_t PutControl() {
    GraphicsControlBlock control{};
    // Leaving the frame in place lets the next one cover only what changed.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = 0;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    const auto length = EGifGCBToExtension(&control, bytes);
    // Kept as an offset, since out may move in memory as it grows.
    const std::size_t at = out.size();
    Check(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes));
    // Introducer, label, block size, packed fields, then the delay, low byte first.
    if (out.size() < at + 6 || out[at] != 0x21 || out[at + 1] != 0xF9) throw std::logic_error("GIF layout");
    return at + 4;
  }
};

GifAnimation::GifAnimation(int scale)
    : scale_(std::clamp(scale, 1, 8)),
      encoder_(std::make_unique<Encoder>(kScreenWidth * scale_, kScreenHeight * scale_)),
      shown_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0),
      row_(static_cast<std::size_t>(kScreenWidth) * scale_) {}

GifAnimation::~GifAnimation() = default;

// Times are rounded to the nearest hundredth from the start, not delay by delay, so rounding
// errors do not add up. Pictures at 16667, 33333 and 50000 microseconds land on 2, 3 and 5. A time
// before the start counts as 0.
std::uint32_t GifAnimation::Hundredths(std::uint64_t micros) const {
  return static_cast<std::uint32_t>((std::max(micros, start_) - start_ + 5000) / 10000);
}

void GifAnimation::Show(const ScreenPicture& picture, std::uint64_t micros) {
  if (!started_) {
    started_ = true;
    start_ = micros;
    pending_ = picture;
    pendingAt_ = 0;
    return;
  }
  if (picture == pending_) return;
  const std::uint32_t at = Hundredths(micros);
  // A picture that would get no hundredth of its own is replaced by the next.
  if (at > pendingAt_) WritePending(at - pendingAt_);
  pending_ = picture;
  pendingAt_ = at;
}

std::vector<std::uint8_t> GifAnimation::Finish(std::uint64_t micros) {
  if (!encoder_->gif) throw std::logic_error("GIF already finished");
  if (!started_) Show(ScreenPicture{}, micros);
  const std::uint32_t at = Hundredths(micros);
  // At least one frame is written, even with no time to show it. While frames_ is 0, pendingAt_ is
  // 0 too, so the subtraction cannot wrap.
  if (at > pendingAt_ || frames_ == 0) WritePending(at - pendingAt_);
  encoder_->Close();
  return std::move(encoder_->out);
}

// Compares colours rather than indexes, so a palette change counts as a difference even where the
// indexes stay the same. Changes at (10, 5) and (30, 8) give the rectangle x 10..30, y 5..8. The
// first frame takes the whole screen, as there is nothing to build on.
void GifAnimation::WritePending(std::uint32_t delay) {
  const ScreenPicture& p = pending_;
  int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
  if (frames_ == 0) {
    x0 = y0 = 0;
    x1 = kScreenWidth - 1;
    y1 = kScreenHeight - 1;
  } else {
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::uint8_t* px = &p.pixels[static_cast<std::size_t>(y) * kScreenWidth];
      const std::uint32_t* shown = &shown_[static_cast<std::size_t>(y) * kScreenWidth];
      int first = 0;
      while (first < kScreenWidth && p.palette[px[first]] == shown[first]) ++first;
      if (first == kScreenWidth) continue;
      // The loop needs no lower bound: the pixel at first differs and stops it.
      int last = kScreenWidth - 1;
      while (p.palette[px[last]] == shown[last]) --last;
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  // Nothing the player could see changed: the last frame stays longer.
  if (x1 >= 0) {
    WriteFrame(p, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        shown_[static_cast<std::size_t>(y) * kScreenWidth + x] = p.Colour(x, y);
  }
  AddDelay(delay);
}

// Lengthens the last frame. When that frame is full at kMaxDelay, a frame that changes nothing is
// added to carry the rest.
void GifAnimation::AddDelay(std::uint32_t delay) {
  while (delay > 0) {
    if (lastDelay_ == kMaxDelay) WriteUnchangedFrame();
    const std::uint32_t take = std::min(delay, kMaxDelay - lastDelay_);
    lastDelay_ += take;
    delay -= take;
    // The low byte goes first: 300 is stored as 44 and 1.
    encoder_->out[lastDelayAt_] = static_cast<std::uint8_t>(lastDelay_ & 0xFF);
    encoder_->out[lastDelayAt_ + 1] = static_cast<std::uint8_t>(lastDelay_ >> 8);
  }
}

void GifAnimation::WriteFrame(const ScreenPicture& p, int x0, int y0, int x1, int y1) {
  Encoder& e = *encoder_;
  lastDelayAt_ = e.PutControl();
  lastDelay_ = 0;
  ColorMapObject* map = p.arrow ? e.large : e.small;
  for (int i = 0; i < map->ColorCount; ++i) {
    // Entries past the picture's own colours are filled with black.
    const std::uint32_t c = i < ScreenPicture::kColours ? p.palette[static_cast<std::size_t>(i)] : 0;
    map->Colors[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                      static_cast<GifByteType>(c)};
  }
  const int w = (x1 - x0 + 1) * scale_, h = (y1 - y0 + 1) * scale_;
  Check(e.gif, EGifPutImageDesc(e.gif, x0 * scale_, y0 * scale_, w, h, false, map));
  for (int y = y0; y <= y1; ++y) {
    const std::uint8_t* px = &p.pixels[static_cast<std::size_t>(y) * kScreenWidth];
    if (scale_ == 1) {
      std::copy(px + x0, px + x1 + 1, row_.begin());
    } else {
      auto out = row_.begin();
      // At scale 3 the pixels 5, 7 become 5, 5, 5, 7, 7, 7, and the loop below writes that row
      // three times.
      for (int x = x0; x <= x1; ++x) out = std::fill_n(out, scale_, px[x]);
    }
    for (int repeat = 0; repeat < scale_; ++repeat) Check(e.gif, EGifPutLine(e.gif, row_.data(), w));
  }
  ++frames_;
}

void GifAnimation::WriteUnchangedFrame() {
  Encoder& e = *encoder_;
  lastDelayAt_ = e.PutControl();
  lastDelay_ = 0;
  // One pixel over itself: the top left one, in the colour it shows.
  ColorMapObject* map = GifMakeMapObject(2, nullptr);
  const std::uint32_t c = shown_[0];
  map->Colors[0] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                    static_cast<GifByteType>(c)};
  map->Colors[1] = {0, 0, 0};
  const int put = EGifPutImageDesc(e.gif, 0, 0, 1, 1, false, map);
  // Freed before the check, which may throw.
  GifFreeMapObject(map);
  Check(e.gif, put);
  GifPixelType pixel = 0;
  Check(e.gif, EGifPutLine(e.gif, &pixel, 1));
  ++frames_;
}

}  // namespace ri3
