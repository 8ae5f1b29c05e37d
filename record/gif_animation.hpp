#pragma once
// A run as an animated GIF, made in memory with giflib: every distinct picture shown, each frame only the
// rectangle that changed (the pixels in it that keep their colour transparent), with the sixteen registers
// (and the arrow's two colours) as its own exact palette, so that decoding gives back the colours shown.
// Delays are program time in hundredths of a second counted from the first picture, the remainder carried:
// each frame starts on the hundredth nearest its picture's time, so the animation lasts as long as the
// recording to within half a hundredth, and a picture shown for less than half a hundredth gives way to the
// next (but for the one the recording ends on, which takes the last hundredth from the latest frame that has
// two). No platform code: every host records through this. The frames are compressed on a few threads of
// their own; the file is the same whatever their number.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "record/screen_picture.hpp"

namespace ri3 {

class GifAnimation {
 public:
  // The longest delay one frame can carry; a longer showing adds a frame that changes nothing.
  static constexpr std::uint32_t kMaxDelay = 65535;

  // scale: each screen pixel becomes scale x scale pixels of the GIF (1..8). threads: how many compress
  // frames (0: as many as help, at most 4; 1: all on the caller's thread).
  explicit GifAnimation(int scale = 1, int threads = 0);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // The picture shown from program time `micros` on; times never go back. The same picture again is no new
  // frame.
  void Show(const ScreenPicture& picture, std::uint64_t micros);
  // The recording ends at program time `micros`: the whole file. Nothing may follow.
  std::vector<std::uint8_t> Finish(std::uint64_t micros);

  // Frames so far (the picture on show is not yet among them).
  std::size_t frames() const { return frames_.size(); }
  bool started() const { return started_; }

 private:
  struct Frame;
  // Writes the pending picture, shown for `delay` hundredths.
  void WritePending(std::uint32_t delay);
  // A frame of `picture`'s rectangle x0..x1, y0..y1 over what is shown.
  void AddFrame(const ScreenPicture& picture, int x0, int y0, int x1, int y1);
  // The last frame stays this many hundredths longer.
  void AddDelay(std::uint32_t delay);
  std::uint32_t Hundredths(std::uint64_t micros) const;
  void Work();

  int scale_;
  bool started_ = false;
  bool finished_ = false;
  std::uint64_t start_ = 0;
  ScreenPicture pending_;
  std::uint32_t pendingAt_ = 0;  // hundredths since the start
  ScreenPicture shown_;          // the picture of the last frame: what the GIF shows after it
  std::vector<std::shared_ptr<Frame>> frames_;

  // Compression: frames to do, taken by the workers in order.
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::shared_ptr<Frame>> queue_;
  std::size_t busy_ = 0;  // queued or being compressed
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
};

}  // namespace ri3
