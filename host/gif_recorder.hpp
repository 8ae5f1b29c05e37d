#pragma once
// The window host's animations: the window's thread tells of every picture it shows; a thread of this
// recorder's own composes them and feeds the animations running (--gif from the first picture to the end of
// the run, F9 from one press to the next), so writing a GIF never holds up a frame. No SDL.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/display.hpp"
#include "record/gif_animation.hpp"
#include "record/screen_picture.hpp"

namespace ri3 {

class GifRecorder {
 public:
  enum Which { kWholeRun = 0, kF9 = 1 };

  explicit GifRecorder(int scale);
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Whether pictures are wanted.
  bool active() const { return running_.load() > 0; }
  bool running(Which which) const { return (runningMask_.load() & (1 << which)) != 0; }
  // The game's thread, before it writes into a screen copy it handed over before: the copy itself when this
  // thread is done with it, else one it is done with (or a new one), keeping the busy one aside meanwhile.
  std::shared_ptr<Display> Writable(std::shared_ptr<Display> frame);

  // The window thread: `frame` is shown from `micros` on, with the arrow at (x, y) when `arrow`.
  void Shown(std::shared_ptr<Display> frame, bool arrow, int x, int y, std::uint64_t micros);
  void Start(Which which, std::filesystem::path path, std::uint64_t micros);
  void Stop(Which which, std::uint64_t micros);
  // Ends every animation at `micros` and waits until they are written; throws what writing --gif's threw.
  void Finish(std::uint64_t micros);

 private:
  struct Item {
    enum Kind { kPicture, kStart, kStop } kind = kPicture;
    std::shared_ptr<Display> frame;
    bool arrow = false;
    int x = 0, y = 0;
    std::uint64_t micros = 0;
    Which which = kWholeRun;
    std::filesystem::path path;
  };

  void Push(Item item, bool picture);
  void Run();
  void Handle(Item& item);

  static constexpr std::size_t kQueueLimit = 64;
  int scale_;
  std::atomic<int> running_{0}, runningMask_{0};
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Item> queue_;
  std::vector<std::shared_ptr<Display>> spares_;  // screen copies pictures may still hold
  bool busy_ = false, stop_ = false;
  std::exception_ptr failure_;
  // This thread's own:
  std::unique_ptr<GifAnimation> gifs_[2];
  std::filesystem::path paths_[2];
  ScreenPicture picture_;
  bool havePicture_ = false;
  std::thread thread_;
};

}  // namespace ri3
