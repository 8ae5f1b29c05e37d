#include "record/animation.hpp"

#include <algorithm>
#include <stdexcept>

namespace ri3 {

AnimationFrame::Kept AnimationFrame::KeptColours() const {
  Kept kept{};
  // All false: the first frame has no picture beneath it to keep a colour from.
  if (first) return kept;
  for (std::size_t a = 0; a < kColours; ++a)
    for (std::size_t b = 0; b < kColours; ++b) kept[a * 32 + b] = palette[a] == beforePalette[b];
  return kept;
}

void AnimationFrame::Release() {
  now.clear();
  now.shrink_to_fit();
  before.clear();
  before.shrink_to_fit();
}

namespace {

// Pairs of an index now and an index before: whether the two show the same colour (indices below 32).
using SameColour = std::array<bool, 32 * 32>;
SameColour SameColours(const std::array<std::uint32_t, AnimationFrame::kColours>& now,
                       const std::array<std::uint32_t, AnimationFrame::kColours>& before) {
  SameColour same{};
  for (std::size_t a = 0; a < AnimationFrame::kColours; ++a)
    for (std::size_t b = 0; b < AnimationFrame::kColours; ++b) same[a * 32 + b] = now[a] == before[b];
  return same;
}

}  // namespace

Animation::Animation(std::unique_ptr<AnimationEncoder> encoder, int scale, int threads)
    : encoder_(std::move(encoder)), scale_(std::clamp(scale, 1, 8)) {
  int workers = threads;
  if (workers <= 0) workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 8);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  workers = 1;
#endif
  if (workers > 1) {
    // A thread the system cannot start (memory running out) leaves fewer workers, or none: the frames are
    // then compressed on the caller's thread.
    try {
      workers_.reserve(static_cast<std::size_t>(workers));
      for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
    } catch (...) {
    }
  }
}

Animation::~Animation() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (auto& t : workers_) t.join();
}

void Animation::Work() {
  for (;;) {
    std::shared_ptr<AnimationFrame> frame;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // stop_ alone does not end a worker: frames still queued are compressed first, and the
      // destructor's joins wait for that.
      if (queue_.empty()) return;
      frame = std::move(queue_.front());
      queue_.pop_front();
    }
    std::exception_ptr failure;
    try {
      encoder_->Encode(*frame);
      frame->Release();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      // Counted down after a failure too, or Finish would wait for ever. Only the first failure is
      // kept, for Finish to throw.
      --busy_;
      if (failure && !failure_) failure_ = failure;
    }
    done_.notify_all();
  }
}

std::uint32_t Animation::Hundredths(std::uint64_t micros) const {
  // Rounds to the nearest hundredth: 14999 microseconds after the start give 1, 15000 give 2. A
  // time before the start counts as the start.
  return static_cast<std::uint32_t>((std::max(micros, start_) - start_ + 5000) / 10000);
}

void Animation::Show(const ScreenPicture& picture, std::uint64_t micros) {
  if (finished_) throw std::logic_error("animation already finished");
  if (!started_) {
    started_ = true;
    start_ = micros;
    pending_ = picture;
    pendingAt_ = 0;
    return;
  }
  if (picture == pending_) return;
  const std::uint32_t at = Hundredths(micros);
  // A picture that would be shown for less than the shortest delay gives way to this one, which starts in
  // its place: every frame still starts within two hundredths of its picture, and later ones are not moved.
  if (at >= pendingAt_ + kMinDelay) {
    // With a picture pending since 10, one at 12 writes it with a delay of 2; one at 11 replaces
    // it, and pendingAt_ stays 10.
    WritePending(at - pendingAt_);
    pendingAt_ = at;
  }
  pending_ = picture;
}

std::vector<std::uint8_t> Animation::Finish(std::uint64_t micros) {
  if (finished_) throw std::logic_error("animation already finished");
  // With nothing shown, a default picture starts at the end time itself, so the file lasts just
  // the final hold.
  if (!started_) Show(ScreenPicture{}, micros);
  // The picture on show at the end is the last frame, however briefly it was shown.
  WritePending(Hundredths(micros) - pendingAt_ + kFinalHold);
  finished_ = true;
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    // Thrown before Assemble, which needs every frame compressed.
    if (failure_) std::rethrow_exception(failure_);
  }
  auto file = encoder_->Assemble(kScreenWidth * scale_, kScreenHeight * scale_, frames_);
  frames_.clear();
  return file;
}

void Animation::WritePending(std::uint32_t delay) {
  const ScreenPicture& p = pending_;
  int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
  if (frames_.empty()) {
    x0 = y0 = 0;
    x1 = kScreenWidth - 1;
    y1 = kScreenHeight - 1;
  } else {
    // Compares colours, not indices: a new index of the same colour, or a palette change that no
    // pixel uses, does not widen the rectangle.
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
      // Needs no bound: the row has a changed pixel at first, where this search stops at the
      // latest.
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
    // Only the left and top edges move, outwards: with an alignment of 4, x0 = 13 becomes 12 while
    // x1 stays.
    const int align = encoder_->alignment(scale_);
    AddFrame(pending_, x0 / align * align, y0 / align * align, x1, y1);
    // After AddFrame, which still reads shown_ as the picture below. pending_ now holds the older
    // picture, which Show overwrites at once and Finish no longer needs.
    std::swap(shown_, pending_);
  }
  // Also reached without a new frame: when A gives way to a very brief B and comes back, B is
  // dropped and A's frame just lasts longer.
  AddDelay(delay);
}

void Animation::AddFrame(const ScreenPicture& picture, int x0, int y0, int x1, int y1) {
  auto frame = std::make_shared<AnimationFrame>();
  AnimationFrame& f = *frame;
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
    // Here a failure leaves through Show or Finish at once, while a worker's waits for Finish.
    encoder_->Encode(f);
    f.Release();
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

void Animation::AddDelay(std::uint32_t delay) {
  const std::uint32_t most = encoder_->maxDelay();
  while (delay > 0) {
    // There is a last frame by now, as the first picture always makes one. A worker may already
    // hold it while its delay grows, so the delay is final only when Assemble runs.
    AnimationFrame& last = *frames_.back();
    const std::uint32_t room = most - last.delay;
    if (delay <= room) {
      last.delay += delay;
      return;
    }
    // Split so that the frame carrying the rest is not shown too briefly either.
    const std::uint32_t take = delay - room < kMinDelay ? room - std::min(room, kMinDelay) : room;
    // With a longest delay of 1000, adding 1001 to a new frame would leave a rest of 1; so it
    // takes 998 and the next frame gets 3.
    last.delay += take;
    delay -= take;
    const int align = encoder_->alignment(scale_);
    AddFrame(shown_, 0, 0, align - 1, align - 1);  // a corner that keeps its colour
  }
}

}  // namespace ri3
