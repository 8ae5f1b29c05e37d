#pragma once
// An animation of what a host shows, in the format its file's name says (record/animation_formats.hpp):
// --gif and --animation from the first picture to the end of the run, and the window's F9 (a GIF) from one
// press to the next. The host tells of every picture it shows (from whichever thread shows them); a thread of
// this recorder's own, started with the first animation, composes them and feeds the animation, so making one
// never holds up a frame or a wait.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/display.hpp"
#include "record/animation.hpp"
#include "record/recorder.hpp"
#include "screen/screen_picture.hpp"

namespace ri3 {

class AnimationRecorder final : public Recorder {
 public:
  // How a finished animation is told of: --gif's or --animation's failure to write ends the run's Finish with
  // its error; the window's F9 animation prints its path once written, and a failure is reported while the
  // run goes on.
  enum class Ending { kThrow, kAnnounce };

  AnimationRecorder(int scale, Ending ending);
  ~AnimationRecorder() override;
  AnimationRecorder(const AnimationRecorder&) = delete;
  AnimationRecorder& operator=(const AnimationRecorder&) = delete;

  // Starts an animation at program time `micros`, to be written as `path`; one already running is ended
  // first. It begins with the last picture shown, if any was.
  void Start(std::filesystem::path path, std::uint64_t micros);
  // Ends the animation running (if any) at `micros` and writes it, on this recorder's thread.
  void Stop(std::uint64_t micros);
  bool running() const { return running_.load(); }
  // With Ending::kAnnounce: told on this recorder's thread of each animation written ("GIF saved: PATH") or
  // not ("GIF not saved: why"), for the window to show. Set before the first Start.
  using Announce = std::function<void(const std::string& line)>;
  void OnAnnounce(Announce announce) { announce_ = std::move(announce); }

  bool WantsPictures() const override { return running(); }
  void Shown(const Display& display, bool arrow, int x, int y, std::uint64_t micros) override;
  // Ends the animation at `micros` and waits until it is written; throws what writing it threw (kThrow).
  void Finish(std::uint64_t micros, std::uint64_t startClockMicros) override;

 private:
  struct Item {
    enum Kind { kPicture, kStart, kStop } kind = kPicture;
    std::unique_ptr<Display> frame;
    bool arrow = false;
    int x = 0, y = 0;
    std::uint64_t micros = 0;
    std::filesystem::path path;
    std::uint64_t number = 0;  // in the order pushed
  };

  // Memory running out while an item is handed over gives up the animation it was for, in its place among
  // the items: a start's is told of at once, a picture's or a stop's when this thread comes to that place.
  void Push(Item item, bool picture);
  void Run();
  void Handle(Item& item);
  // Gives up the animation running when an item before `number` could not be handed over.
  void GiveUpIfLost(std::uint64_t number);
  // Whatever Handle threw: an animation that fails is given up and its failure told as its ending says; no
  // exception leaves this recorder's thread, not even when memory runs out for the report itself.
  void Failed(std::exception_ptr failure, const std::filesystem::path& path) noexcept;

  // Pictures waiting: each holds a copy of the screen (300 KiB), so a recorder far behind holds up the host.
  static constexpr std::size_t kQueueLimit = 32;
  const int scale_;
  const Ending ending_;
  Announce announce_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Item> queue_;
  std::vector<std::unique_ptr<Display>> spares_;  // screen copies done with, for the next pictures
  bool busy_ = false, stop_ = false;
  std::uint64_t pushed_ = 0;
  std::optional<std::uint64_t> lostAt_;  // the number an item not handed over would have had
  std::exception_ptr failure_;
  // This thread's own:
  std::unique_ptr<Animation> animation_;
  std::filesystem::path path_;
  ScreenPicture picture_;
  bool havePicture_ = false;
  std::thread thread_;
};

}  // namespace ri3
