#pragma once
// The window host: the game in a desktop window, on the real clock, with the real pointer (or a --input
// script). The SDL types are only named here; window_host.cpp is the one place that includes SDL.

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "host/host_common.hpp"
#include "host/window_layout.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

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

  // A press released sooner is still reported as held this long, so a poll loop cannot miss it.
  static constexpr Clock::duration kMinimumHold = std::chrono::milliseconds(40);

  WindowHost(HostConfig config, const WindowSettings& settings, SDL_Window* window, SDL_Renderer* renderer,
             SDL_Texture* texture, int refreshHz);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void AttachDisplay(const Display& display) override;
  std::int32_t ReadTimeOfDay() override;
  void Wait(std::uint32_t microseconds) override;
  MouseState ReadMouse() override;
  std::uint64_t Now() const override;

  // Puts the current picture into the window's texture: the screen through the registers, the arrow on top.
  void UpdateTexture();
  // UpdateTexture, then the texture scaled into the window and presented.
  void ShowFrame();

 private:
  // What a frame shows; a new frame is needed when this changes.
  struct Shown {
    std::uint64_t generation = 0;
    bool arrow = false;
    std::int16_t x = -1, y = -1;
    bool textCursor = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  // Handles every pending event, then shows a new frame if one is due and fits before the deadline.
  void Service(Clock::time_point deadline);
  void Handle(const SDL_Event& event);
  // Sleeps until `until` or the next event, whichever comes first, and handles that event.
  void SleepForEvents(Clock::time_point until);
  // Sleeps until `until` exactly, without looking at events.
  static void SleepUntil(Clock::time_point until);
  Shown WhatToShow(Clock::time_point now) const;
  // When the next frame may be shown; Clock::time_point::max() when nothing needs showing.
  Clock::time_point NextFrameAt(Clock::time_point now) const;
  void RenderPicture(std::span<std::uint32_t> out, const Shown& shown) const;
  void UpdateLayout();
  void ToggleFullscreen();
  void SaveScreenshot();
  MouseState RealPointer(Clock::time_point now);
  bool PointerIdle() const;

  WindowSettings settings_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  Clock::time_point start_;
  Clock::duration refresh_;
  Clock::duration presentCost_ = std::chrono::milliseconds(2);
  Clock::time_point lastPresent_{};
  Shown shown_{};
  bool forceFrame_ = true;
  PictureRect picture_{};
  float pointerScaleX_ = 1, pointerScaleY_ = 1;  // window coordinates to output pixels
  std::vector<std::uint32_t> scratch_;

  // The real pointer: where it is, the buttons reads report, and the button changes not reported yet.
  ScreenPoint pointer_{320, 240};
  std::int16_t buttons_ = 0;
  std::deque<std::int16_t> buttonChanges_;
  Clock::time_point lastButtonChange_{};

  // The last poll of each kind, to tell a busy poll that sees nothing new.
  MouseState lastMouse_{-1, -1, -1};
  std::uint64_t lastMouseGeneration_ = 0;
  std::int32_t lastSecond_ = -1;
  std::uint64_t lastClockGeneration_ = 0;
  bool waitedSincePoll_ = true;
};

}  // namespace ri3
