#include "host/window_host.hpp"

#include <SDL.h>
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/errors.hpp"
#include "gfx/display.hpp"
#include "host/png_writer.hpp"
#include "host/screen_render.hpp"

namespace ri3 {

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

constexpr auto kFar = Clock::time_point::max();
// The text cursor's blink: on for this long, then off for as long.
constexpr Clock::duration kBlink = 267ms;
// Busy polls that see nothing new rest this long at most (an event ends the rest at once).
constexpr Clock::duration kIdlePointerRest = 10ms;
constexpr Clock::duration kIdleScriptRest = 1ms;
constexpr Clock::duration kIdleClockRest = 20ms;
// Room kept free before a wait's deadline when deciding whether a frame still fits.
constexpr Clock::duration kFrameMargin = 300us;
// The last stretch of a wait is slept to the microsecond and then polled, so it ends on time.
constexpr Clock::duration kSpinStretch = 80us;
// Room for the title bar when choosing the default scale.
constexpr int kTitleBarAllowance = 40;

std::int16_t ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

struct LocalClock {
  std::int32_t secondsSinceMidnight;
  Clock::duration untilNextSecond;
};

LocalClock ReadLocalClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto next = std::chrono::system_clock::from_time_t(t) + 1s;
  return {local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec,
          std::chrono::duration_cast<Clock::duration>(next - now)};
}

}  // namespace

std::unique_ptr<HostBase> MakeWindowHost(HostConfig config, const WindowSettings& settings) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  int scale = settings.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    scale = DefaultScale(usable.w, usable.h - kTitleBarAllowance);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow("MIRAVELLO 3 plus", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kScreenWidth * scale, kScreenHeight * scale, flags);
  if (!window) {
    SDL_Quit();
    return nullptr;
  }
  // No vsync: a present must never hold a wait past its deadline; frames are paced by the host itself.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = renderer
                             ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                 SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight)
                             : nullptr;
  if (!texture) {
    std::fprintf(stderr, "ri3plus: the window cannot draw: %s\n", SDL_GetError());
    if (renderer) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window, kScreenWidth / 4, kScreenHeight / 4);
  SDL_ShowCursor(SDL_DISABLE);  // the program draws the driver's arrow itself
  SDL_StopTextInput();
  SDL_DisplayMode mode{};
  const int displayIndex = std::max(SDL_GetWindowDisplayIndex(window), 0);
  const int refreshHz =
      SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  SDL_ShowWindow(window);
  return std::make_unique<WindowHost>(std::move(config), settings, window, renderer, texture, refreshHz);
}

WindowHost::WindowHost(HostConfig config, const WindowSettings& settings, SDL_Window* window,
                       SDL_Renderer* renderer, SDL_Texture* texture, int refreshHz)
    : HostBase(std::move(config)),
      settings_(settings),
      window_(window),
      renderer_(renderer),
      texture_(texture),
      start_(Clock::now()),
      refresh_(std::chrono::duration_cast<Clock::duration>(1s) / std::max(refreshHz, 1)),
      scratch_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
  // Waits end on time only if the kernel does not round sleeps up by its default 50 us slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  if (settings_.startDir.empty()) settings_.startDir = std::filesystem::current_path();
  UpdateLayout();
}

WindowHost::~WindowHost() {
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowHost::AttachDisplay(const Display& display) {
  Host::AttachDisplay(display);
  ShowFrame();
}

std::uint64_t WindowHost::Now() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
}

// --- the game's three ways into the host ---

void WindowHost::Wait(std::uint32_t microseconds) {
  const auto deadline = Clock::now() + std::chrono::microseconds(microseconds);
  waitedSincePoll_ = true;
  for (;;) {
    Service(deadline);
    const auto now = Clock::now();
    if (now >= deadline) return;
    auto wake = deadline;
    const auto frameAt = NextFrameAt(now);
    if (frameAt < deadline && deadline - std::max(frameAt, now) >= presentCost_ + kFrameMargin)
      wake = std::max(frameAt, now);
    if (wake - now > 2ms) {
      SleepForEvents(wake - 1ms);
      continue;
    }
    SleepUntil(wake);
    if (wake == deadline) return;
  }
}

MouseState WindowHost::ReadMouse() {
  Service(kFar);
  const std::uint64_t generation = display_ ? display_->generation() : 0;
  if (!waitedSincePoll_ && generation == lastMouseGeneration_ && PointerIdle()) {
    // A busy poll that would see nothing new: rest until something happens, so the loop does not spin a core.
    const auto now = Clock::now();
    auto until = now + (scripted() ? kIdleScriptRest : kIdlePointerRest);
    if (!scripted() && !buttonChanges_.empty()) until = std::min(until, lastButtonChange_ + kMinimumHold);
    SleepForEvents(std::min(until, NextFrameAt(now)));
    Service(kFar);
  }
  const MouseState state = scripted() ? ReadScript() : RealPointer(Clock::now());
  lastMouse_ = state;
  lastMouseGeneration_ = display_ ? display_->generation() : 0;
  waitedSincePoll_ = false;
  return state;
}

std::int32_t WindowHost::ReadTimeOfDay() {
  Service(kFar);
  LocalClock clock = ReadLocalClock();
  const std::uint64_t generation = display_ ? display_->generation() : 0;
  if (!waitedSincePoll_ && clock.secondsSinceMidnight == lastSecond_ && generation == lastClockGeneration_) {
    // Polling for the next second: rest until it comes (or an event does).
    const auto now = Clock::now();
    SleepForEvents(std::min({now + clock.untilNextSecond + 100us, now + kIdleClockRest, NextFrameAt(now)}));
    Service(kFar);
    clock = ReadLocalClock();
  }
  lastSecond_ = clock.secondsSinceMidnight;
  lastClockGeneration_ = display_ ? display_->generation() : 0;
  waitedSincePoll_ = false;
  return clock.secondsSinceMidnight;
}

// --- events and sleeping ---

void WindowHost::Service(Clock::time_point deadline) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  const auto now = Clock::now();
  if (NextFrameAt(now) <= now && (deadline == kFar || deadline - now >= presentCost_ + kFrameMargin))
    ShowFrame();
}

void WindowHost::SleepForEvents(Clock::time_point until) {
  const auto now = Clock::now();
  if (until <= now) return;
  // Whole milliseconds, rounded up: a rest never ends before it began to count.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<long long>(ms, 1000))) == 1) Handle(event);
}

void WindowHost::SleepUntil(Clock::time_point until) {
  const auto coarse = until - kSpinStretch;
  if (coarse > Clock::now()) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(coarse.time_since_epoch()).count();
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
  }
  while (Clock::now() < until) {
  }
}

void WindowHost::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw QuitRequested{};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw QuitRequested{};
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          UpdateLayout();
          forceFrame_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym key = event.key.keysym;
      if (key.sym == SDLK_q && (key.mod & KMOD_CTRL)) throw QuitRequested{};
      if (event.key.repeat) break;
      if (key.sym == SDLK_F11 ||
          ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)))
        ToggleFullscreen();
      else if (key.sym == SDLK_F12)
        SaveScreenshot();
      break;
    }
    case SDL_MOUSEMOTION:
      pointer_ =
          WindowToScreen(picture_, static_cast<int>(static_cast<float>(event.motion.x) * pointerScaleX_),
                         static_cast<int>(static_cast<float>(event.motion.y) * pointerScaleY_));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      pointer_ =
          WindowToScreen(picture_, static_cast<int>(static_cast<float>(event.button.x) * pointerScaleX_),
                         static_cast<int>(static_cast<float>(event.button.y) * pointerScaleY_));
      const std::int16_t bit = ButtonBit(event.button.button);
      const std::int16_t before = buttonChanges_.empty() ? buttons_ : buttonChanges_.back();
      const auto after =
          static_cast<std::int16_t>(event.type == SDL_MOUSEBUTTONDOWN ? before | bit : before & ~bit);
      if (after != before && buttonChanges_.size() < 64) buttonChanges_.push_back(after);
      break;
    }
    default:
      break;
  }
}

// --- the pointer ---

MouseState WindowHost::RealPointer(Clock::time_point now) {
  // At most one button change per read, and a press stays down for kMinimumHold: every click is seen.
  if (!buttonChanges_.empty()) {
    const std::int16_t next = buttonChanges_.front();
    const bool releases = (buttons_ & ~next) != 0;
    if (!releases || now >= lastButtonChange_ + kMinimumHold) {
      buttons_ = next;
      buttonChanges_.pop_front();
      lastButtonChange_ = now;
    }
  }
  return {buttons_, pointer_.x, pointer_.y};
}

bool WindowHost::PointerIdle() const {
  if (scripted()) return true;  // the script moves by time; a short rest is all that is safe
  if (!buttonChanges_.empty()) {
    const bool releases = (buttons_ & ~buttonChanges_.front()) != 0;
    return releases && Clock::now() < lastButtonChange_ + kMinimumHold;
  }
  return lastMouse_.buttons == buttons_ && lastMouse_.x == pointer_.x && lastMouse_.y == pointer_.y;
}

// --- frames ---

WindowHost::Shown WindowHost::WhatToShow(Clock::time_point now) const {
  Shown s;
  if (!display_) return s;
  s.generation = display_->generation();
  if (display_->mode() == DisplayMode::Graphics) {
    if (CursorVisible()) {
      s.arrow = true;
      if (!scripted()) {
        s.x = pointer_.x;
        s.y = pointer_.y;
      } else if (lastMouse_.x >= 0) {
        s.x = lastMouse_.x;
        s.y = lastMouse_.y;
      } else {
        s.x = kScreenWidth / 2;
        s.y = kScreenHeight / 2;
      }
    }
  } else {
    s.textCursor = (now - start_) / kBlink % 2 == 0;
  }
  return s;
}

Clock::time_point WindowHost::NextFrameAt(Clock::time_point now) const {
  if (!display_) return kFar;
  const auto allowed = lastPresent_ + refresh_;  // at most one frame per display refresh
  auto at = kFar;
  if (forceFrame_ || WhatToShow(now) != shown_) at = std::max(allowed, now);
  if (display_->mode() == DisplayMode::Text) {
    const auto toggle = start_ + ((now - start_) / kBlink + 1) * kBlink;
    at = std::min(at, std::max(toggle, allowed));
  }
  return at;
}

void WindowHost::RenderPicture(std::span<std::uint32_t> out, const Shown& shown) const {
  if (!display_) {
    std::fill(out.begin(), out.end(), 0u);
    return;
  }
  RenderScreen(*display_, out, shown.textCursor);
  if (shown.arrow) DrawArrowCursor(out, shown.x, shown.y);
}

void WindowHost::UpdateTexture() {
  const Shown shown = WhatToShow(Clock::now());
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  constexpr int kRowBytes = kScreenWidth * 4;
  if (pitch == kRowBytes) {
    RenderPicture({static_cast<std::uint32_t*>(pixels), scratch_.size()}, shown);
  } else {
    RenderPicture(scratch_, shown);
    for (int y = 0; y < kScreenHeight; ++y)
      std::memcpy(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                  &scratch_[static_cast<std::size_t>(y) * kScreenWidth], kRowBytes);
  }
  SDL_UnlockTexture(texture_);
  shown_ = shown;
}

void WindowHost::ShowFrame() {
  const auto begin = Clock::now();
  UpdateTexture();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{picture_.x, picture_.y, picture_.w, picture_.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  const auto cost = Clock::now() - begin;
  presentCost_ = (presentCost_ * 3 + cost) / 4;
  lastPresent_ = begin;
  forceFrame_ = false;
}

void WindowHost::UpdateLayout() {
  int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (outputWidth <= 0 || outputHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
  picture_ = FitPicture(outputWidth, outputHeight);
  pointerScaleX_ = static_cast<float>(outputWidth) / static_cast<float>(windowWidth);
  pointerScaleY_ = static_cast<float>(outputHeight) / static_cast<float>(windowHeight);
}

void WindowHost::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateLayout();
  forceFrame_ = true;
}

void WindowHost::SaveScreenshot() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "ri3plus-%Y%m%d-%H%M%S", &local);
  // Two pictures in one second must not overwrite each other.
  auto path = settings_.startDir / (std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(path); ++n)
    path = settings_.startDir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderPicture(picture, shown_);
  if (WritePng(path, kScreenWidth, kScreenHeight, picture)) {
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
  } else {
    std::fprintf(stderr, "ri3plus: cannot write the screenshot %s\n", path.c_str());
  }
}

}  // namespace ri3
