#pragma once
// What the window host's two threads share besides the pointer and the pause (which the host's base keeps,
// host/real_clock_host.hpp). The game's thread hands over copies of its screen and what goes over them; the
// window's thread hands back word of new input, a quit, a dismissal (a press of a key or a button), and word
// of what it has shown. Each call takes the one lock for as long as it copies or swaps; none waits on the
// other thread while holding it. No SDL.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/display.hpp"

namespace ri3 {

class WindowHandOver {
 public:
  using Clock = std::chrono::steady_clock;

  // What the window draws over a picture.
  struct Overlay {
    bool textCursor = false;  // the text screen's cursor, in this phase of its blink
    bool arrow = false;       // the mouse driver's arrow
    // With --input: where the script's pointer is, and once the script is used up where it left it, until
    // the player moves (-1: where the real pointer is).
    std::int16_t scriptX = -1, scriptY = -1;
  };
  // The newest picture's serial number and overlay.
  struct Latest {
    std::uint64_t serial = 0;
    Overlay overlay;
  };
  // The work of the last frame, each part timed on the thread that does it.
  struct FrameCosts {
    double copyMicros = 0, uploadMicros = 0;  // the upload includes handing the picture to a recording
  };

  WindowHandOver() = default;
  WindowHandOver(const WindowHandOver&) = delete;
  WindowHandOver& operator=(const WindowHandOver&) = delete;

  // --- the game's thread ---
  // Hands `frame` over, taking back in its place the picture the window no longer needs (nullptr when it has
  // none to give back yet). copyMicros: what making the copy took.
  void HandOver(std::shared_ptr<Display>& frame, const Overlay& overlay, double copyMicros);
  // The newest picture's serial number; asks the window to present it at once when `present`.
  std::uint64_t AskForNow(bool present);
  // Until the window has picture `serial` in its texture (or on the screen, when `present`), or stops.
  void AwaitShown(std::uint64_t serial, bool present);
  FrameCosts costs();

  // Each sleep with `until` = Clock::time_point::max() ends only by what else ends it.
  // Sleeps until `until`, ending early on a quit, and on new input (or a Wake) when `wakeOnInput`.
  void SleepUntil(Clock::time_point until, bool wakeOnInput);
  // Sleeps until `until` or a quit; true on a quit.
  bool SleepUntilQuit(Clock::time_point until);
  // Sleeps until `until`, a quit, or a dismissal after the first `seen`; true on a quit or a dismissal.
  bool SleepUntilDismissed(Clock::time_point until, std::uint64_t seen);
  std::uint64_t dismissals();

  bool quit() const { return quit_; }

  // --- any thread ---
  // Ends a sleep that new input would end: the pause began or ended.
  void Wake() { Input(false); }
  // The host is closing: the window's thread ends its loop, and AwaitShown returns.
  void Stop();
  bool stopping() const { return stop_; }

  // --- the window's thread ---
  void Quit();
  // The display server went away and the window's thread is parked for good: a quit, and AwaitShown returns.
  void ConnectionLost();
  bool connectionLost() const { return connectionLost_; }
  void Dismiss();
  // The pointer moved or a button changed (the host's base has it already); a press is a dismissal too.
  void Input(bool press);
  // Takes the picture handed over when a new one waits (true), giving back `frame`; `latest` gets the newest
  // serial and overlay either way.
  bool Take(std::shared_ptr<Display>& frame, Latest& latest);
  // Whether a present was asked for since the last call.
  bool TakePresentNow();
  void Uploaded(std::uint64_t serial, double micros);
  void Presented(std::uint64_t serial);

 private:
  std::mutex mutex_;
  std::condition_variable gameWake_;    // the window thread wakes the game's: input, quit, dismissal
  std::condition_variable windowDone_;  // the window thread tells AwaitShown a picture is in
  std::shared_ptr<Display> handedOver_;
  bool frameWaiting_ = false;
  Latest latest_;
  std::uint64_t uploadedSerial_ = 0, presentedSerial_ = 0;
  FrameCosts costs_;
  bool presentNow_ = false;
  std::uint64_t inputSerial_ = 0;
  std::uint64_t dismissals_ = 0;
  std::atomic<bool> quit_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> connectionLost_{false};
};

}  // namespace ri3
