#pragma once
// The window host: the game in a desktop window, on the real clock, with the real pointer (or a --input
// script).
//
// The window lives on a thread of its own: it pumps the window's events, keeps the pointer, turns the screen
// into a picture through the registers, draws the arrow where the pointer is and presents frames, so a slow
// display server never holds up the game's waits. The game's thread hands it copies of the screen at its
// waits and reads, at most one per display refresh. All the two threads share is a WindowHandOver
// (host/window_hand_over.hpp); the buttons pass through its ButtonQueue (host/button_queue.hpp), so no click
// is lost between two polls. window_host.cpp is the one place that includes SDL.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "host/gif_recorder.hpp"
#include "host/host_common.hpp"
#include "host/window_hand_over.hpp"

namespace ri3 {

struct WindowSettings {
  int scale = 0;  // 0: the largest of 1, 2, 3 that fits the desktop
  bool fullscreen = false;
  std::filesystem::path startDir;  // where F12 writes its pictures
};

// Opens the window; nullptr when there is no display to open it on.
std::unique_ptr<HostBase> MakeWindowHost(HostConfig config, const WindowSettings& settings);

class WindowHost final : public HostBase {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens the window on its own thread; opened() tells whether that worked.
  WindowHost(HostConfig config, const WindowSettings& settings);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;
  bool opened() const { return opened_; }

  // How long a start-up stop's message stays in the window when nobody clicks, presses a key or closes it.
  static constexpr Clock::duration kStopMessageTime = std::chrono::seconds(30);

  void AttachDisplay(const Display& display) override;
  // Writes the recordings: the input, --gif's animation and an F9 animation still running.
  void Finish() override;
  void HoldStopMessage() override;
  void RequestStop(int signal) override;
  std::int32_t ReadTimeOfDay() override;
  void Wait(std::uint32_t microseconds) override;
  MouseState ReadMouse() override;
  std::uint64_t Now() const override;
  std::uint64_t StartClockMicros() const override { return startClock_; }

  // Hands the current picture over at once and returns when the window has it in its texture (present =
  // false) or on the screen (present = true). For measuring; the game's own frames go through its waits.
  void ShowNow(bool present);
  // The work of the last frame, each part timed on the thread that does it: the screen copied for the window
  // (the game's thread), and that copy through the registers into the window's texture with the arrow on it
  // (the window's thread).
  using FrameCosts = WindowHandOver::FrameCosts;
  FrameCosts LastFrameCosts() { return handOver_.costs(); }

 private:
  class Window;  // the window thread's side: SDL

  // What a picture handed over shows; a new one is needed when this changes.
  struct Shown {
    std::uint64_t generation = 0;
    bool arrow = false;
    std::int16_t scriptX = -1, scriptY = -1;  // with --input: where the script's pointer is
    bool textCursor = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  // --- the game's thread ---
  void CheckQuit() const;
  Shown WhatToShow(Clock::time_point now) const;
  // When the next picture may be handed over; Clock::time_point::max() when nothing changed.
  Clock::time_point NextFrameAt(Clock::time_point now) const;
  void Publish(Clock::time_point now);
  void PublishIfDue(Clock::time_point now);
  // The game's wait: returns at the deadline to the microsecond (or at once on a quit).
  void WaitUntil(Clock::time_point deadline);
  bool PointerIdle(Clock::time_point now);

  WindowSettings settings_;
  Clock::time_point start_;
  std::uint64_t startClock_ = 0;  // the local time of day at start_, microseconds since midnight
  bool opened_ = false;
  Clock::duration refresh_{std::chrono::milliseconds(16)};
  Clock::time_point lastPublish_{};
  Shown published_{};
  bool forcePublish_ = true;
  std::shared_ptr<Display> back_;  // the copy of the screen being made
  MouseState lastMouse_{-1, -1, -1};
  std::uint64_t lastMouseGeneration_ = 0;
  std::int32_t lastSecond_ = -1;
  std::uint64_t lastClockGeneration_ = 0;
  bool waitedSincePoll_ = true;

  WindowHandOver handOver_;  // all the two threads share
  std::unique_ptr<GifRecorder> recorder_;
  std::unique_ptr<Window> window_;
  std::thread thread_;
};

}  // namespace ri3
