#pragma once
// The window host: the game in a desktop window, on the real clock, with the real pointer (or a --input
// script, and the real pointer once it is used up).
//
// The window lives on a thread of its own: it pumps the window's events, keeps the pointer, turns the screen
// into a picture through the registers, draws the arrow where the pointer is and presents frames, so a slow
// display server never holds up the game's waits. This is the game's thread's half, which needs no SDL: what
// a host on a real clock supplies (host/real_clock_host.hpp: the waits, the polls, their pacing, the mouse
// and the pause are written there) — its rests, which a quit, the pointer and the pause end, and the copies
// of the screen it hands the window, at most one per display refresh. The window itself is a WindowView (the
// SDL one: host/sdl_window.hpp). The threads meet in the WindowHandOver (host/window_hand_over.hpp), through
// which the pictures, word of new input, a quit and a dismissal pass; the pointer and its buttons the
// window's thread tells the base (PointerEvent), which guards them itself, and so the pause (TogglePause).
// Besides them the window's thread tells the run's recorders and F9's animation of each picture it shows
// (PictureShown; a recorder that wants pictures guards itself), reads the window's own lines (WindowNotices,
// which guards itself too), and otherwise only what stays as it was at the start: the settings, the clock's
// start, whether to trace.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "host/real_clock_host.hpp"
#include "host/window_hand_over.hpp"
#include "host/window_layout.hpp"
#include "host/window_notices.hpp"
#include "record/animation_recorder.hpp"

namespace ri3 {

struct WindowSettings {
  int scale = 0;  // 0: the largest whole scale that fits the desktop
  bool fullscreen = false;
  // Where F12 and F9 write their pictures, made on first use (empty: the current folder).
  std::filesystem::path capturesDir;
  int gifScale = 1;  // F9's animation at this many times 640x480
  Scaling scaling = Scaling::kCrisp;  // the picture's, until S switches it
  std::filesystem::path choicesFile;  // where S keeps the choice for the next runs (empty: nowhere)
  // How long the farewell stays when nobody closes it.
  std::chrono::steady_clock::duration farewellTime = std::chrono::seconds(30);
};

// The window itself, driven by the host from the window's own thread (all but Wake).
class WindowView {
 public:
  virtual ~WindowView() = default;
  // Opens the window; the display's refresh rate in Hz, or 0 when no window can be opened.
  virtual int Open() = 0;
  // Until the hand-over stops: the window's events into the hand-over, what is handed over onto the screen.
  virtual void Run() = 0;
  virtual void Close() = 0;
  // Any thread: ends the window thread's rest (a picture or a stop waits in the hand-over).
  virtual void Wake() = 0;
};

class WindowHost final : public RealClockHost {
 public:
  using MakeView = std::function<std::unique_ptr<WindowView>(WindowHost&)>;

  // The display server has this long to take the connection and answer its first requests (the view tells
  // of that with DisplayAnswered), and then this long more to show the window.
  static constexpr Clock::duration kConnectTime = std::chrono::seconds(5);
  static constexpr Clock::duration kShowTime = std::chrono::seconds(10);

  // Opens the window that `makeView` makes, on its own thread; opened() tells whether that worked, and
  // unanswered() that the display server did not answer in time. An unanswered host must never be destroyed:
  // its window thread is stuck in the display library, and comes back to it whenever the server answers.
  WindowHost(HostConfig config, const WindowSettings& settings, const MakeView& makeView);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  bool opened() const { return opened_; }
  bool unanswered() const { return unanswered_; }


  // The recorders write what they recorded, and an F9 animation still running is written.
  void Finish() override;
  // Holds the screen with the hint under it that a click or a key closes it: the farewell for the settings'
  // farewellTime at most, a message of what went wrong until it is closed.
  void HoldStopMessage(Held held) override;
  void RequestStop(int signal) override;

  // Hands the current picture over at once and returns when the window has it in its texture (present =
  // false) or on the screen (present = true). For measuring; the game's own frames go through its waits.
  void ShowNow(bool present);
  // The work of the last frame, each part timed on the thread that does it: the screen copied for the window
  // (the game's thread), and that copy through the registers into the window's texture with the arrow on it
  // (the window's thread).
  using FrameCosts = WindowHandOver::FrameCosts;
  FrameCosts LastFrameCosts() { return handOver_.costs(); }

  // --- what the window's thread uses ---
  // Open: the display server has answered. False when the game's thread has given up waiting for it.
  bool DisplayAnswered();
  WindowHandOver& handOver() { return handOver_; }
  AnimationRecorder& animation() { return animation_; }  // F9's
  WindowNotices& notices() { return notices_; }          // the window's own lines over the picture
  // The window shows `frame`, with the arrow's tip at (x, y) when `arrow`: the recorders are told.
  void PictureShown(const Display& frame, bool arrow, int x, int y);
  // The pointer is at `at`; a button (bit) went down or up when `button`, at `now`.
  void PointerEvent(ScreenPoint at, std::int16_t bit, bool down, bool button, Clock::time_point now);
  // P or Pause: the game pauses or goes on, and the window says it is paused. False when a key has another
  // job now (what the run ended on waits for one to close it).
  bool TogglePause();
  const WindowSettings& settings() const { return settings_; }

 private:
  TimePoint RealNow() const override { return Clock::now(); }
  // An exact rest (a wait's deadline) ends on time to the microsecond, or at once on a quit.
  void RestUntil(TimePoint until, bool wakeOnInput, bool exact) override;
  void SendPicture(TimePoint now, const Shown& shown) override;
  void CheckQuit() const override;
  void PauseChanged(bool paused) override;
  // The window says the mouse is the player's now.
  void ScriptEnded(std::int16_t x, std::int16_t y) override;

  // The window's thread has opened the window (0) or not (-1), told with OpenDone.
  bool OpenDone(int refreshHz);

  WindowSettings settings_;
  bool opened_ = false;
  bool unanswered_ = false;
  // How far the window's thread has come in opening the window; the game's thread waits for it.
  enum class Opening { kConnecting, kConnected, kOpened, kGivenUp };
  std::mutex openingMutex_;
  std::condition_variable openingChanged_;
  Opening opening_ = Opening::kConnecting;
  int refreshHz_ = 0;
  std::atomic<bool> holding_{false};  // HoldStopMessage holds what the run ended on: a key closes it
  std::int16_t held_ = 0;             // the window's thread's: the buttons held, as its events tell
  std::shared_ptr<Display> back_;     // the copy of the screen being made (made at the first picture)

  WindowHandOver handOver_;
  WindowNotices notices_;
  std::unique_ptr<WindowView> view_;
  AnimationRecorder animation_;  // F9's; it tells the notices and the view, so it goes before them
  std::thread thread_;
};

// From now on the process ends without the libraries' own clean-up at exit: a window thread that is stuck in
// the display library holds its locks for ever, and that clean-up would wait for them. The program's output
// is flushed first.
void EndWithoutLibraryCleanUp();

}  // namespace ri3
