#include "record/gif_animation.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ri3 {

namespace {

constexpr std::size_t kColours = ScreenPicture::kColours;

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

// A giflib encoder writing into a vector, with the logical screen already written.
class Encoder {
 public:
  Encoder(std::vector<std::uint8_t>& out, int width, int height) {
    int error = 0;
    gif_ = EGifOpen(&out, AppendBytes, &error);
    if (!gif_) Fail(error);
    EGifSetGifVersion(gif_, true);
    Check(gif_, EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr));
  }
  ~Encoder() {
    int error = 0;
    if (gif_) EGifCloseFile(gif_, &error);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
  GifFileType* get() const { return gif_; }
  // Writes the trailer.
  void Close() {
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR) Fail(error);
  }

 private:
  GifFileType* gif_ = nullptr;
};

// Pairs of an index now and an index before: whether the two show the same colour (indices below 32).
using SameColour = std::array<bool, 32 * 32>;
SameColour SameColours(const std::array<std::uint32_t, kColours>& now,
                       const std::array<std::uint32_t, kColours>& before) {
  SameColour same{};
  for (std::size_t a = 0; a < kColours; ++a)
    for (std::size_t b = 0; b < kColours; ++b) same[a * 32 + b] = now[a] == before[b];
  return same;
}

}  // namespace

struct GifAnimation::Frame {
  int x = 0, y = 0, w = 0, h = 0, scale = 1;
  bool first = false;                     // nothing under it yet
  std::vector<std::uint8_t> now, before;  // the rectangle's indices in this picture and in the one below
  std::array<std::uint32_t, kColours> palette{}, beforePalette{};
  std::uint32_t delay = 0;
  // Made by Compress:
  int transparent = NO_TRANSPARENT_COLOR;
  std::vector<std::uint8_t> image;  // image descriptor, local colour table, compressed pixels

  void Compress() {
    // Pixels that keep their colour are left transparent: the frame below shows through, and their long
    // runs cost next to nothing. The transparent index is one the frame does not use.
    constexpr std::uint8_t kKept = 0xFF;
    const SameColour same = SameColours(palette, beforePalette);
    std::array<std::uint8_t, 32 * 32> shownAs{};  // (index now, index before) -> what the frame holds
    for (std::size_t a = 0; a < 32; ++a)
      for (std::size_t b = 0; b < 32; ++b)
        shownAs[a * 32 + b] = !first && same[a * 32 + b] ? kKept : static_cast<std::uint8_t>(a);
    std::vector<std::uint8_t> indices(now.size());
    std::array<bool, 256> seen{};
    for (std::size_t i = 0; i < now.size(); ++i) {
      const std::uint8_t v = shownAs[now[i] * 32u + before[i]];
      indices[i] = v;
      seen[v] = true;
    }
    std::uint32_t used = 0;
    for (std::size_t i = 0; i < kColours; ++i)
      if (seen[i]) used |= 1u << i;
    const bool kept = seen[kKept];
    const bool arrow = (used >> 16) != 0;
    const std::uint32_t free16 = ~used & 0xFFFFu;
    int mapSize = arrow ? 32 : 16;
    if (kept) {
      if (!arrow && free16 != 0) {
        transparent = 0;
        while (!(free16 & (1u << transparent))) ++transparent;
      } else {
        transparent = static_cast<int>(kColours);
        mapSize = 32;
      }
      std::replace(indices.begin(), indices.end(), kKept, static_cast<std::uint8_t>(transparent));
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
    if (!map) throw std::bad_alloc();
    for (int i = 0; i < mapSize; ++i) {
      const std::uint32_t c = i < static_cast<int>(kColours) ? palette[static_cast<std::size_t>(i)] : 0;
      map->Colors[i] = {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                        static_cast<GifByteType>(c)};
    }
    // The frame alone as a GIF of its own; its image block is what goes into the animation.
    std::vector<std::uint8_t> bytes;
    Encoder encoder(bytes, kScreenWidth * scale, kScreenHeight * scale);
    const std::size_t begin = bytes.size();
    const int put = EGifPutImageDesc(encoder.get(), x * scale, y * scale, w * scale, h * scale, false, map);
    GifFreeMapObject(map);
    Check(encoder.get(), put);
    std::vector<GifPixelType> row(scale > 1 ? static_cast<std::size_t>(w) * scale : 0);
    for (int r = 0; r < h; ++r) {
      std::uint8_t* px = &indices[static_cast<std::size_t>(r) * w];
      if (scale > 1) {
        auto out = row.begin();
        for (int c = 0; c < w; ++c) out = std::fill_n(out, scale, px[c]);
        px = row.data();
      }
      for (int repeat = 0; repeat < scale; ++repeat)
        Check(encoder.get(), EGifPutLine(encoder.get(), px, w * scale));
    }
    image.assign(bytes.begin() + static_cast<std::ptrdiff_t>(begin), bytes.end());
    now.clear();
    now.shrink_to_fit();
    before.clear();
    before.shrink_to_fit();
  }
};

GifAnimation::GifAnimation(int scale, int threads) : scale_(std::clamp(scale, 1, 8)) {
  int workers = threads;
  if (workers <= 0) workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  workers = 1;
#endif
  if (workers > 1)
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

GifAnimation::~GifAnimation() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (auto& t : workers_) t.join();
}

void GifAnimation::Work() {
  for (;;) {
    std::shared_ptr<Frame> frame;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    std::exception_ptr failure;
    try {
      frame->Compress();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      --busy_;
      if (failure && !failure_) failure_ = failure;
    }
    done_.notify_all();
  }
}

std::uint32_t GifAnimation::Hundredths(std::uint64_t micros) const {
  return static_cast<std::uint32_t>((std::max(micros, start_) - start_ + 5000) / 10000);
}

void GifAnimation::Show(const ScreenPicture& picture, std::uint64_t micros) {
  if (finished_) throw std::logic_error("GIF already finished");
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
  if (finished_) throw std::logic_error("GIF already finished");
  if (!started_) Show(ScreenPicture{}, micros);
  const std::uint32_t at = Hundredths(micros);
  if (at > pendingAt_ || frames_.empty()) WritePending(at - pendingAt_);
  finished_ = true;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    if (failure_) std::rethrow_exception(failure_);
  }
  std::vector<std::uint8_t> out;
  Encoder encoder(out, kScreenWidth * scale_, kScreenHeight * scale_);
  GifFileType* gif = encoder.get();
  // Played in a loop, as animated pictures are shared.
  static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForEver[] = {1, 0, 0};
  Check(gif, EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
  Check(gif, EGifPutExtensionBlock(gif, sizeof kNetscape, kNetscape));
  Check(gif, EGifPutExtensionBlock(gif, sizeof kLoopForEver, kLoopForEver));
  Check(gif, EGifPutExtensionTrailer(gif));
  for (const auto& frame : frames_) {
    // Each frame stays until the next is drawn over it.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(frame->delay);
    control.TransparentColor = frame->transparent;
    GifByteType bytes[4];
    const auto length = EGifGCBToExtension(&control, bytes);
    Check(gif, EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes));
    out.insert(out.end(), frame->image.begin(), frame->image.end());
  }
  frames_.clear();
  encoder.Close();
  return out;
}

void GifAnimation::WritePending(std::uint32_t delay) {
  const ScreenPicture& p = pending_;
  int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
  if (frames_.empty()) {
    x0 = y0 = 0;
    x1 = kScreenWidth - 1;
    y1 = kScreenHeight - 1;
  } else {
    const SameColour same = SameColours(p.palette, shown_.palette);
    const bool samePalette = p.palette == shown_.palette;
    for (int y = 0; y < kScreenHeight; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
      const std::uint8_t* now = &p.pixels[row];
      const std::uint8_t* before = &shown_.pixels[row];
      if (samePalette && std::equal(now, now + kScreenWidth, before)) continue;
      int first = 0;
      while (first < kScreenWidth && same[now[first] * 32u + before[first]]) ++first;
      if (first == kScreenWidth) continue;
      int last = kScreenWidth - 1;
      while (same[now[last] * 32u + before[last]]) --last;
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
      y0 = std::min(y0, y);
      y1 = y;
    }
  }
  // When nothing the player could see changed, the last frame stays longer.
  if (x1 >= 0) {
    AddFrame(pending_, x0, y0, x1, y1);
    std::swap(shown_, pending_);
  }
  AddDelay(delay);
}

void GifAnimation::AddFrame(const ScreenPicture& picture, int x0, int y0, int x1, int y1) {
  auto frame = std::make_shared<Frame>();
  Frame& f = *frame;
  f.x = x0;
  f.y = y0;
  f.w = x1 - x0 + 1;
  f.h = y1 - y0 + 1;
  f.scale = scale_;
  f.first = frames_.empty();
  f.palette = picture.palette;
  f.beforePalette = shown_.palette;
  f.now.resize(static_cast<std::size_t>(f.w) * f.h);
  f.before.resize(f.now.size());
  for (int y = 0; y < f.h; ++y) {
    const std::size_t from = static_cast<std::size_t>(y0 + y) * kScreenWidth + x0;
    const auto to = static_cast<std::ptrdiff_t>(y) * f.w;
    std::copy_n(&picture.pixels[from], f.w, f.now.begin() + to);
    std::copy_n(&shown_.pixels[from], f.w, f.before.begin() + to);
  }
  frames_.push_back(frame);
  if (workers_.empty()) {
    f.Compress();
    return;
  }
  std::unique_lock lock(mutex_);
  // A few frames ahead of the workers at most, so memory stays small however fast pictures come.
  done_.wait(lock, [&] { return busy_ < 2 * workers_.size(); });
  queue_.push_back(std::move(frame));
  ++busy_;
  lock.unlock();
  work_.notify_one();
}

void GifAnimation::AddDelay(std::uint32_t delay) {
  while (delay > 0) {
    if (frames_.back()->delay == kMaxDelay) AddFrame(shown_, 0, 0, 0, 0);  // one pixel that keeps its colour
    Frame& last = *frames_.back();
    const std::uint32_t take = std::min(delay, kMaxDelay - last.delay);
    last.delay += take;
    delay -= take;
  }
}

}  // namespace ri3
