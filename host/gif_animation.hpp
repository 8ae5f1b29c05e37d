#pragma once
// A run as an animated GIF, made in memory (giflib's encoder): every distinct picture shown, each frame only
// the rectangle that changed, with the sixteen registers (and the arrow's two colours) as its own exact
// palette, so that decoding gives back the colours shown. Delays are program time in hundredths of a second
// counted from the first picture, the remainder carried: the frames start on the nearest hundredth, so the
// animation lasts as long as the recording to within half a hundredth. A picture shown for less than half a
// hundredth gives way to the next. No platform code: every host records through this.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/screen_picture.hpp"

namespace ri3 {

class GifAnimation {
 public:
  // The longest delay one frame can carry; a longer showing repeats the frame's last pixel.
  static constexpr std::uint32_t kMaxDelay = 65535;

  // scale: each screen pixel becomes scale x scale pixels of the GIF (1..8).
  explicit GifAnimation(int scale = 1);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // The picture shown from program time `micros` on; times never go back. The same picture again is no new
  // frame.
  void Show(const ScreenPicture& picture, std::uint64_t micros);
  // The recording ends at program time `micros`: the whole file. Nothing may follow.
  std::vector<std::uint8_t> Finish(std::uint64_t micros);

  // Frames written so far (the picture on show is not yet among them).
  std::size_t frames() const { return frames_; }
  bool started() const { return started_; }

 private:
  struct Encoder;
  // Writes the pending picture, shown for `delay` hundredths.
  void WritePending(std::uint32_t delay);
  void WriteFrame(const ScreenPicture& picture, int x0, int y0, int x1, int y1);
  // A frame of one pixel over itself, to carry a delay past the longest one frame can.
  void WriteUnchangedFrame();
  // The last frame written stays this many hundredths longer.
  void AddDelay(std::uint32_t delay);
  std::uint32_t Hundredths(std::uint64_t micros) const;

  int scale_;
  std::unique_ptr<Encoder> encoder_;
  bool started_ = false;
  std::uint64_t start_ = 0;
  ScreenPicture pending_;
  std::uint32_t pendingAt_ = 0;            // hundredths since the start
  std::vector<std::uint32_t> shown_;       // the colours the GIF shows after the frames written so far
  std::vector<std::uint8_t> row_;          // one row of a frame, scaled
  std::size_t lastDelayAt_ = 0;            // where the last frame's delay is in the output
  std::uint32_t lastDelay_ = 0;
  std::size_t frames_ = 0;
};

}  // namespace ri3
