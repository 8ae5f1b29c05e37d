#pragma once
// A run as an animation, lossless: every distinct picture shown, each frame only the rectangle that changed
// (the pixels in it that keep their colour left transparent), so that decoding gives back the colours shown.
// The file formats (record/animation_formats.hpp) differ only in how one frame's rectangle is compressed and
// how the frames are put together; what the frames are and how long each is shown is decided here, the same
// for every format.
//
// Timing, so that every viewer plays the animation as the run was: delays are program time in hundredths of a
// second counted from the first picture, each frame starting on the hundredth nearest its picture's time (the
// remainder carried, nothing drifts). No frame is shown for less than two hundredths, since browsers play
// shorter delays as ten: a picture shown for less gives way to the next, which takes its place. The last
// picture of the recording (the farewell, or the stop or error screen that ended the run) is always the last
// frame, held three seconds beyond the end, so a viewer can read it before the animation starts again; the
// whole therefore lasts the recording's length plus those three seconds, to within half a hundredth.
//
// The frames are compressed on a few threads of the animation's own; the file is the same whatever their
// number. No platform code: every host records through this.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "screen/screen_picture.hpp"

namespace ri3 {

// One frame: a rectangle of the picture over the one shown before it.
struct AnimationFrame {
  static constexpr std::size_t kColours = ScreenPicture::kColours;
  int x = 0, y = 0, w = 0, h = 0;         // screen pixels
  int scale = 1;                          // each screen pixel is scale x scale pixels of the file
  bool first = false;                     // nothing under it yet
  std::vector<std::uint8_t> now, before;  // the rectangle's indices in this picture and in the one below
  std::array<std::uint32_t, kColours> palette{}, beforePalette{};
  std::uint32_t delay = 0;  // hundredths
  // Made by the format's encoder:
  int mark = -1;                    // the format's own note (the GIF's transparent index, WebP's blending)
  std::vector<std::uint8_t> image;  // the compressed frame as the format puts it into the file

  // (index now) * 32 + (index before) -> whether the pixel keeps its colour (never for the first frame).
  using Kept = std::array<bool, 32 * 32>;
  Kept KeptColours() const;
  // Drops the indices once the frame is compressed.
  void Release();
};

// What a file format supplies.
class AnimationEncoder {
 public:
  virtual ~AnimationEncoder() = default;
  // The longest delay one frame can carry, in hundredths; a longer showing adds a frame that changes nothing.
  virtual std::uint32_t maxDelay() const = 0;
  // Rectangles start on screen coordinates that are multiples of this.
  virtual int alignment(int scale) const = 0;
  // Compresses one frame (called on several threads at once, each with a frame of its own).
  virtual void Encode(AnimationFrame& frame) const = 0;
  // The whole file, from the compressed frames in order.
  virtual std::vector<std::uint8_t> Assemble(
      int width, int height, std::span<const std::shared_ptr<AnimationFrame>> frames) const = 0;
};

class Animation {
 public:
  // No frame is shown for less than this many hundredths.
  static constexpr std::uint32_t kMinDelay = 2;
  // The last picture stays this many hundredths after the recording's end.
  static constexpr std::uint32_t kFinalHold = 300;

  // scale: each screen pixel becomes scale x scale pixels of the file (1..8). threads: how many compress
  // frames (0: one fewer than the processors, at most 8; 1: all on the caller's thread).
  Animation(std::unique_ptr<AnimationEncoder> encoder, int scale, int threads);
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // The picture shown from program time `micros` on; times never go back. The same picture again is no new
  // frame.
  void Show(const ScreenPicture& picture, std::uint64_t micros);
  // The recording ends at program time `micros`: the whole file. Nothing may follow.
  std::vector<std::uint8_t> Finish(std::uint64_t micros);

  // Frames so far (the picture on show is not yet among them).
  std::size_t frames() const { return frames_.size(); }
  bool started() const { return started_; }

 private:
  // Writes the pending picture, shown for `delay` hundredths.
  void WritePending(std::uint32_t delay);
  // A frame of `picture`'s rectangle x0..x1, y0..y1 over what is shown.
  void AddFrame(const ScreenPicture& picture, int x0, int y0, int x1, int y1);
  // The last frame stays this many hundredths longer.
  void AddDelay(std::uint32_t delay);
  std::uint32_t Hundredths(std::uint64_t micros) const;
  void Work();

  const std::unique_ptr<AnimationEncoder> encoder_;
  int scale_;
  bool started_ = false;
  bool finished_ = false;
  std::uint64_t start_ = 0;
  ScreenPicture pending_;
  std::uint32_t pendingAt_ = 0;  // hundredths since the start
  ScreenPicture shown_;          // the picture of the last frame: what the file shows after it
  std::vector<std::shared_ptr<AnimationFrame>> frames_;

  // Compression: frames to do, taken by the workers in order.
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::shared_ptr<AnimationFrame>> queue_;
  std::size_t busy_ = 0;  // queued or being compressed
  bool stop_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
};

}  // namespace ri3
