#include "host/window_host.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "host/arrow_cursor.hpp"
#include "host/gif_recorder.hpp"
#include "host/png_writer.hpp"
#include "host/screen_picture.hpp"
#include "host/screen_render.hpp"

namespace ri3 {

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

constexpr auto kFar = Clock::time_point::max();
constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
// The text cursor's blink: on for this long, then off for as long.
constexpr Clock::duration kBlink = 267ms;
// Busy polls that see nothing new rest this long at most; new input ends the rest at once.
constexpr Clock::duration kIdlePointerRest = 20ms;
constexpr Clock::duration kIdleScriptRest = 1ms;
constexpr Clock::duration kIdleClockRest = 20ms;
// Making and handing over a picture takes a fraction of this; a wait with less left does not start one.
constexpr Clock::duration kPublishRoom = 1ms;
// The last stretch of a wait is polled: the thread is running when the deadline comes, so the wait ends on
// time to the microsecond even when the scheduler is slow to wake a sleeper.
constexpr Clock::duration kSpinStretch = 500us;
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

bool UserChoseVideoDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's report of a lost connection; the exit handler says what happens instead.
int QuietIOError(::Display*) {
  return 0;
}
#endif

// A key that only changes what another key means: pressed alone it does not answer "press a key".
bool IsModifierKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
      return true;
    default:
      return false;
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

// The local time of day in microseconds since midnight.
std::uint64_t LocalClockMicros() {
  const LocalClock clock = ReadLocalClock();
  const auto intoSecond = 1s - std::chrono::duration_cast<std::chrono::microseconds>(clock.untilNextSecond);
  return static_cast<std::uint64_t>(clock.secondsSinceMidnight) * 1'000'000 +
         static_cast<std::uint64_t>(std::clamp<std::int64_t>(intoSecond.count(), 0, 999'999));
}

// True for an OpenGL renderer whose OpenGL is a software rasteriser.
bool RendersInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  return text.find("llvmpipe") != std::string::npos || text.find("softpipe") != std::string::npos ||
         text.find("Software") != std::string::npos;
}

// Whether the X server can hand OpenGL to a graphics card: direct rendering (DRI2, DRI3) or NVIDIA's own.
bool ServerRendersOnGraphicsCard(::Display* display) {
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  return false;
}

// The display server's first answers, awaited by the game's thread for a bounded time: a server that takes a
// connection and never answers would otherwise hold the start for ever. Shared with the window thread, which
// may outlive the host when the server never answers.
class Opening {
 public:
  enum class Stage { kConnecting, kConnected, kOpened, kAbandoned };

  // The window thread: a stage reached. False once the game's thread has given up waiting.
  bool Reached(Stage stage, int refreshHz = 0) {
    {
      std::lock_guard lock(mutex_);
      if (stage_ == Stage::kAbandoned) return false;
      stage_ = stage;
      refreshHz_ = refreshHz;
    }
    changed_.notify_all();
    return true;
  }
  // The game's thread: the refresh rate Open gave (0: no window), or nullopt when the server did not answer
  // in time, and then the window thread is left to itself.
  std::optional<int> Await(Clock::duration connect, Clock::duration open) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, connect, [&] { return stage_ != Stage::kConnecting; }) &&
        changed_.wait_for(lock, open, [&] { return stage_ == Stage::kOpened; }))
      return refreshHz_;
    stage_ = Stage::kAbandoned;
    return std::nullopt;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  Stage stage_ = Stage::kConnecting;
  int refreshHz_ = 0;
};

// The display server has this long to take the connection and answer its first requests, and then this long
// more to show the window.
constexpr Clock::duration kConnectTime = 5s;
constexpr Clock::duration kOpenTime = 10s;

// From now on the process ends without the libraries' own clean-up at exit: a window thread that is stuck in
// the display library holds its locks for ever, and that clean-up would wait for them. The program's output
// is flushed first.
void EndWithoutLibraryCleanUp() {
  on_exit(
      [](int status, void*) {
        std::fflush(nullptr);
        _exit(status);
      },
      nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The window thread: everything SDL.

class WindowHost::Window {
 public:
  explicit Window(WindowHost& host)
      : host_(host), frame_(std::make_shared<Display>()), composed_(kPixels, 0) {}

  // Returns the display's refresh rate, or 0 when no window can be opened; tells `opening` once the display
  // server has answered.
  int Open(const WindowSettings& settings, Opening& opening);
  void Run();
  void Close();
  // Any thread: ends the window thread's rest.
  void Wake() const;
#if defined(SDL_VIDEO_DRIVER_X11)
  // Xlib's exit handler for a lost connection: ends the run as a closed window does.
  static void ConnectionLost(::Display* display, void* host);
#endif

 private:
  void Handle(const SDL_Event& event);
  // Sleeps until an event, a wake-up or the timeout.
  void Rest(int timeoutMs);
  void TakeHandOver();
  void Upload();
  // What is shown: the game's picture with the arrow where it was last drawn.
  void Compose(std::vector<std::uint32_t>& out) const;
  void Present();
  void UpdateLayout();
  void ToggleFullscreen();
  void SaveScreenshot();
  void ToggleAnimation();
  // ri3plus-YYYYMMDD-HHMMSS<extension> in the starting folder, not yet taken.
  std::filesystem::path StampedPath(const char* extension) const;
  ScreenPoint ToScreen(int wx, int wy) const;
  ScreenPoint ArrowAt() const {
    return scriptX_ >= 0 ? ScreenPoint{scriptX_, scriptY_} : pointer_;
  }

  WindowHost& host_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 wakeEvent_ = static_cast<Uint32>(-1);
  int xFd_ = -1, wakeFd_ = -1;
  Clock::duration refresh_ = 16ms;
  Clock::time_point lastPresent_{};
  PictureRect picture_{};
  float pointerScaleX_ = 1, pointerScaleY_ = 1;  // window coordinates to output pixels

  std::shared_ptr<Display> frame_;  // the game's screen as last handed over
  bool textCursor_ = false;
  std::vector<std::uint32_t> composed_;  // room for what is shown: that picture with the arrow on it
  std::uint64_t frameSerial_ = 0;
  bool arrow_ = false;
  std::int16_t scriptX_ = -1, scriptY_ = -1;
  ScreenPoint pointer_{kScreenWidth / 2, kScreenHeight / 2};
  ScreenPoint shownArrow_{-1, -1};
  bool needsUpload_ = true, needsPresent_ = true;
  bool presentedOnce_ = false;
};

int WindowHost::Window::Open(const WindowSettings& settings, Opening& opening) {
  // Only a display the player can see: SDL's own drawing in memory ("offscreen", "dummy") would run the game
  // unseen, waiting for a mouse that never comes, unless the user asked for it by name.
  if (!UserChoseVideoDriver() && !DisplayNamed()) return 0;
  // The signals are the entry's (a stop writes the run's files); SDL's handlers would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
  if (!opening.Reached(Opening::Stage::kConnected)) return 0;
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !UserChoseVideoDriver() && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_Quit();
    return 0;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  int scale = settings.scale;
  if (scale <= 0) {
    SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    scale = DefaultScale(usable.w, usable.h - kTitleBarAllowance);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(std::string(kGameTitle).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, flags);
  if (!window_) return 0;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  const bool x11 = SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11;
  // No vsync: frames are paced here, and the game's waits never depend on them. Without a graphics card's
  // OpenGL to hand (Xvfb, a remote display), SDL's software renderer goes straight to the display server;
  // merely trying OpenGL there would load a software rasteriser and hold up the first frame by 80 ms.
  const bool userChoseRenderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (userChoseRenderer || !x11 || ServerRendersOnGraphicsCard(wm.info.x11.display)) {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && !userChoseRenderer && RendersInSoftware(renderer_)) {
      // OpenGL drawn by the CPU costs more than SDL's own software renderer.
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
  }
  if (!renderer_) {
    // The software renderer's pictures go to the display server as they are, not through OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
  if (!texture_) {
    ReportLine(std::string("the window cannot draw: ") + SDL_GetError());
    return 0;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  if (x11) {
    xFd_ = ConnectionNumber(wm.info.x11.display);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The window destroyed from outside (xkill) takes the connection with it: the run ends as if the window
    // had been closed, not with Xlib's fatal error.
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(QuietIOError);
    XSetIOErrorExitHandler(wm.info.x11.display, &Window::ConnectionLost, &host_);
#endif
  }
  SDL_SetWindowMinimumSize(window_, kScreenWidth / 4, kScreenHeight / 4);
  SDL_ShowCursor(SDL_DISABLE);  // the program draws the driver's arrow itself
  SDL_StopTextInput();
  SDL_DisplayMode mode{};
  const int displayIndex = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  const int hz =
      SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  refresh_ = std::chrono::duration_cast<Clock::duration>(1s) / hz;
  UpdateLayout();
  return hz;
}

void WindowHost::Window::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowHost::Window::Wake() const {
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(wakeFd_, &one, sizeof one);
    return;
  }
  if (wakeEvent_ == static_cast<Uint32>(-1)) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

void WindowHost::Window::Rest(int timeoutMs) {
  if (xFd_ >= 0 && wakeFd_ >= 0) {
    // Straight on the X connection and our own wake-up: a hand-over wakes this thread without a round trip
    // through the display server.
    pollfd fds[2] = {{xFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (poll(fds, 2, timeoutMs) > 0 && (fds[1].revents & POLLIN)) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = read(wakeFd_, &count, sizeof count);
    }
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs)) Handle(event);
}

void WindowHost::Window::Run() {
  SDL_Event event;
  WindowHandOver& handOver = host_.handOver_;
  while (!handOver.stopping()) {
    while (SDL_PollEvent(&event)) Handle(event);
    TakeHandOver();
    if (arrow_ && !(ArrowAt() == shownArrow_)) needsUpload_ = true;
    if (needsUpload_) Upload();
    const bool presentNow = handOver.TakePresentNow();
    if (presentNow || (needsPresent_ && Clock::now() >= lastPresent_ + refresh_)) Present();
    while (SDL_PollEvent(&event)) Handle(event);  // what the present read in from the display server
    if (handOver.stopping()) break;
    int timeoutMs = 500;
    if (needsPresent_ || needsUpload_) {
      const auto now = Clock::now(), allowed = lastPresent_ + refresh_;  // at most one frame per refresh
      timeoutMs = allowed <= now
                      ? 0
                      : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(allowed - now).count());
    }
    if (timeoutMs > 0) Rest(timeoutMs);
  }
}

void WindowHost::Window::TakeHandOver() {
  WindowHandOver::Latest latest;
  if (host_.handOver_.Take(frame_, latest)) needsUpload_ = true;
  const WindowHandOver::Overlay& overlay = latest.overlay;
  if (arrow_ != overlay.arrow || scriptX_ != overlay.scriptX || scriptY_ != overlay.scriptY)
    needsUpload_ = true;
  frameSerial_ = latest.serial;
  textCursor_ = overlay.textCursor;
  arrow_ = overlay.arrow;
  scriptX_ = overlay.scriptX;
  scriptY_ = overlay.scriptY;
}

void WindowHost::Window::Upload() {
  const auto begin = Clock::now();
  shownArrow_ = arrow_ ? ArrowAt() : ScreenPoint{-1, -1};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    if (pitch == kScreenWidth * 4) {
      RenderScreen(*frame_, {static_cast<std::uint32_t*>(pixels), kPixels}, textCursor_);
      if (arrow_)
        DrawArrowCursor({static_cast<std::uint32_t*>(pixels), kPixels}, shownArrow_.x, shownArrow_.y);
    } else {
      Compose(composed_);
      for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                    &composed_[static_cast<std::size_t>(y) * kScreenWidth], kScreenWidth * 4);
    }
    SDL_UnlockTexture(texture_);
  }
  if (host_.recorder_->active())
    host_.recorder_->Shown(frame_, arrow_, shownArrow_.x, shownArrow_.y, host_.Now());
  needsUpload_ = false;
  needsPresent_ = true;
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
  host_.handOver_.Uploaded(frameSerial_, micros);
}

void WindowHost::Window::Compose(std::vector<std::uint32_t>& out) const {
  RenderScreen(*frame_, out, textCursor_);
  if (shownArrow_.x >= 0) DrawArrowCursor(out, shownArrow_.x, shownArrow_.y);
}

void WindowHost::Window::Present() {
  lastPresent_ = Clock::now();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{picture_.x, picture_.y, picture_.w, picture_.h};
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
  needsPresent_ = false;
  if (!presentedOnce_) {
    presentedOnce_ = true;
    host_.Trace("shown", "first-frame");  // for measuring the launch
  }
  host_.handOver_.Presented(frameSerial_);
}

void WindowHost::Window::Handle(const SDL_Event& event) {
  WindowHandOver& handOver = host_.handOver_;
  const auto quit = [&] { handOver.Quit(); };
  const auto dismiss = [&] { handOver.Dismiss(); };
  const auto pointerEvent = [&](ScreenPoint at, std::int16_t bit, bool down, bool button) {
    handOver.PointerEvent(at, bit, down, button, Clock::now());
    pointer_ = at;
  };
  switch (event.type) {
    case SDL_QUIT:
      quit();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit();
          break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          UpdateLayout();
          needsPresent_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym key = event.key.keysym;
      if (key.sym == SDLK_q && (key.mod & KMOD_CTRL)) quit();
      if (event.key.repeat) break;
      if (key.sym == SDLK_F11 ||
          ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT)))
        ToggleFullscreen();
      else if (key.sym == SDLK_F12)
        SaveScreenshot();
      else if (key.sym == SDLK_F9)
        ToggleAnimation();
      else if (!IsModifierKey(key.sym))
        dismiss();
      break;
    }
    case SDL_MOUSEMOTION:
      pointerEvent(ToScreen(event.motion.x, event.motion.y), 0, false, false);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointerEvent(ToScreen(event.button.x, event.button.y), ButtonBit(event.button.button),
                   event.type == SDL_MOUSEBUTTONDOWN, true);
      break;
    default:
      break;  // the wake event: the loop looks at the hand-over next
  }
}

ScreenPoint WindowHost::Window::ToScreen(int wx, int wy) const {
  return WindowToScreen(picture_, static_cast<int>(static_cast<float>(wx) * pointerScaleX_),
                        static_cast<int>(static_cast<float>(wy) * pointerScaleY_));
}

void WindowHost::Window::UpdateLayout() {
  int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (outputWidth <= 0 || outputHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
  picture_ = FitPicture(outputWidth, outputHeight);
  pointerScaleX_ = static_cast<float>(outputWidth) / static_cast<float>(windowWidth);
  pointerScaleY_ = static_cast<float>(outputHeight) / static_cast<float>(windowHeight);
}

void WindowHost::Window::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateLayout();
  needsPresent_ = true;
}

std::filesystem::path WindowHost::Window::StampedPath(const char* extension) const {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "ri3plus-%Y%m%d-%H%M%S", &local);
  // Two pictures in one second must not overwrite each other.
  const std::filesystem::path& dir = host_.settings_.startDir;
  auto path = dir / (std::string(stamp) + extension);
  for (int n = 2; std::filesystem::exists(path); ++n)
    path = dir / (std::string(stamp) + "-" + std::to_string(n) + extension);
  return path;
}

void WindowHost::Window::ToggleAnimation() {
  GifRecorder& recorder = *host_.recorder_;
  if (recorder.running(GifRecorder::kF9)) {
    recorder.Stop(GifRecorder::kF9, host_.Now());  // the recorder prints the path once it is written
    return;
  }
  recorder.Start(GifRecorder::kF9, StampedPath(".gif"), host_.Now());
  ReportLine("recording an animated GIF; F9 again ends it");
  needsUpload_ = true;  // the recording begins with the picture on show
}

void WindowHost::Window::SaveScreenshot() {
  const auto path = StampedPath(".png");
  Compose(composed_);
  try {
    WritePng(path, kScreenWidth, kScreenHeight, composed_);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
  } catch (const GameError& e) {
    // A screenshot is the player's extra, not the game's: the run goes on.
    ReportLine(e.what());
  }
}

// ---------------------------------------------------------------------------------------------------------------
// The game's thread.

std::unique_ptr<HostBase> MakeWindowHost(HostConfig config, const WindowSettings& settings) {
  auto host = std::make_unique<WindowHost>(std::move(config), settings);
  if (!host->opened()) return nullptr;
  return host;
}

WindowHost::WindowHost(HostConfig config, const WindowSettings& settings)
    : HostBase(std::move(config)),
      settings_(settings),
      start_(Clock::now()),
      startClock_(LocalClockMicros()),
      back_(std::make_shared<Display>()),
      recorder_(std::make_unique<GifRecorder>(config_.gifScale)),
      window_(std::make_unique<Window>(*this)) {
  if (settings_.startDir.empty()) settings_.startDir = std::filesystem::current_path();
  if (config_.gifFile) recorder_->Start(GifRecorder::kWholeRun, *config_.gifFile, 0);
  // Waits end on time only if the kernel does not round sleeps up by its default 50 us slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  auto opening = std::make_shared<Opening>();
  thread_ = std::thread([window = window_.get(), opening, settings = settings_] {
    const int refreshHz = window->Open(settings, *opening);
    // Given up on: the host is gone or going, and the process ends soon; nothing here may be touched.
    if (!opening->Reached(Opening::Stage::kOpened, refreshHz))
      for (;;) pause();
    if (refreshHz > 0) window->Run();
    window->Close();
  });
  const std::optional<int> answered = opening->Await(kConnectTime, kOpenTime);
  if (!answered) {
    // The thread waits on the display server and never comes back: it keeps its Window.
    thread_.detach();
    [[maybe_unused]] Window* left = window_.release();
    EndWithoutLibraryCleanUp();
    const char* display = std::getenv("DISPLAY");
    throw RunEnd(kExitStartupStop, std::string("cannot open the display: ") + (display ? display : "") +
                                       ": the display server does not answer");
  }
  const int refreshHz = *answered;
  opened_ = refreshHz > 0;
  if (opened_) refresh_ = std::chrono::duration_cast<Clock::duration>(1s) / refreshHz;
}

WindowHost::~WindowHost() {
  handOver_.Stop();
  window_->Wake();
  if (!handOver_.connectionLost()) {
    if (thread_.joinable()) thread_.join();
    return;
  }
  // The window thread lost its display and is parked, holding Xlib's lock on the connection: it never comes
  // back, and the libraries' own clean-up at exit (libGLX's, say) would wait for that lock for ever. The
  // process ends at once instead, with its status, once the program's output is flushed.
  thread_.detach();
  EndWithoutLibraryCleanUp();
}

#if defined(SDL_VIDEO_DRIVER_X11)
void WindowHost::Window::ConnectionLost(::Display*, void* host) {
  static_cast<WindowHost*>(host)->handOver_.ConnectionLost();
  // Back in Xlib or SDL every call would meet the dead connection; this thread has nothing left to do.
  for (;;) pause();
}
#endif

void WindowHost::Finish() {
  std::exception_ptr failure;
  try {
    HostBase::Finish();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    recorder_->Finish(Now());
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(failure);
}

void WindowHost::AttachDisplay(const Display& display) {
  Host::AttachDisplay(display);
  Publish(Clock::now());
}

std::uint64_t WindowHost::Now() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
}

void WindowHost::RequestStop(int signal) {
  HostBase::RequestStop(signal);
  handOver_.Quit();  // ends the game's rest at once
}

void WindowHost::CheckQuit() const {
  CheckStop();
  if (handOver_.quit()) throw QuitRequested{};
}

void WindowHost::Wait(std::uint32_t microseconds) {
  const auto deadline = Clock::now() + std::chrono::microseconds(microseconds);
  waitedSincePoll_ = true;
  CheckQuit();
  for (;;) {
    auto now = Clock::now();
    if (NextFrameAt(now) <= now && deadline - now >= kPublishRoom) Publish(now);
    now = Clock::now();
    if (now >= deadline) return;
    auto wake = deadline;
    const auto frameAt = NextFrameAt(now);
    if (frameAt < deadline - kPublishRoom) wake = std::max(frameAt, now);
    WaitUntil(wake);
    CheckQuit();
    if (wake == deadline) return;
  }
}

MouseState WindowHost::ReadMouse() {
  CheckQuit();
  PublishIfDue(Clock::now());
  const std::uint64_t generation = display_ ? display_->generation() : 0;
  auto now = Clock::now();
  if (!waitedSincePoll_ && generation == lastMouseGeneration_ && PointerIdle(now)) {
    // A busy poll that would see nothing new: rest until something happens, so the loop does not spin a core.
    auto until = now + (scripted() ? kIdleScriptRest : kIdlePointerRest);
    if (scripted()) {
      // Not past the script's next line: a replay keeps to the times it was recorded at.
      const std::uint64_t due = script_.NextDue();
      if (due < Now() + 1'000'000) until = std::min(until, start_ + std::chrono::microseconds(due));
    }
    if (!scripted()) until = handOver_.RestUntil(until);
    handOver_.SleepUntil(std::min(until, NextFrameAt(now)), !scripted());
    CheckQuit();
    now = Clock::now();
    PublishIfDue(now);
  }
  // At most one button change per read, and a press stays down for a while: every click is seen.
  const MouseState state = scripted() ? ReadScript() : handOver_.ReadPointer(now);
  NoteMouseRead(state);
  lastMouse_ = state;
  lastMouseGeneration_ = display_ ? display_->generation() : 0;
  waitedSincePoll_ = false;
  return state;
}

std::int32_t WindowHost::ReadTimeOfDay() {
  CheckQuit();
  PublishIfDue(Clock::now());
  LocalClock clock = ReadLocalClock();
  const std::uint64_t generation = display_ ? display_->generation() : 0;
  if (!waitedSincePoll_ && clock.secondsSinceMidnight == lastSecond_ && generation == lastClockGeneration_) {
    // Polling for the next second: rest until it comes.
    const auto now = Clock::now();
    handOver_.SleepUntil(
        std::min({now + clock.untilNextSecond + 100us, now + kIdleClockRest, NextFrameAt(now)}), false);
    CheckQuit();
    PublishIfDue(Clock::now());
    clock = ReadLocalClock();
  }
  lastSecond_ = clock.secondsSinceMidnight;
  lastClockGeneration_ = display_ ? display_->generation() : 0;
  waitedSincePoll_ = false;
  return clock.secondsSinceMidnight;
}

void WindowHost::WaitUntil(Clock::time_point deadline) {
  if (handOver_.SleepUntilQuit(deadline - kSpinStretch)) return;
  while (Clock::now() < deadline) {
  }
}

bool WindowHost::PointerIdle(Clock::time_point now) {
  if (scripted()) return true;  // the script moves by time; a short rest is all that is safe
  return handOver_.PointerUnchanged(now, lastMouse_);
}

WindowHost::Shown WindowHost::WhatToShow(Clock::time_point now) const {
  Shown s;
  if (!display_) return s;
  s.generation = display_->generation();
  if (display_->mode() == DisplayMode::Graphics) {
    s.arrow = CursorVisible();
    if (s.arrow && scripted()) {
      s.scriptX = lastMouse_.x >= 0 ? lastMouse_.x : static_cast<std::int16_t>(kScreenWidth / 2);
      s.scriptY = lastMouse_.y >= 0 ? lastMouse_.y : static_cast<std::int16_t>(kScreenHeight / 2);
    }
  } else {
    s.textCursor = (now - start_) / kBlink % 2 == 0;
  }
  return s;
}

Clock::time_point WindowHost::NextFrameAt(Clock::time_point now) const {
  if (!display_) return kFar;
  const auto allowed = lastPublish_ + refresh_;  // at most one picture per display refresh
  if (forcePublish_ || WhatToShow(now) != published_) return std::max(allowed, now);
  if (display_->mode() == DisplayMode::Text) {
    const auto toggle = start_ + ((now - start_) / kBlink + 1) * kBlink;
    return std::max(toggle, allowed);
  }
  return kFar;
}

void WindowHost::PublishIfDue(Clock::time_point now) {
  if (NextFrameAt(now) <= now) Publish(now);
}

void WindowHost::Publish(Clock::time_point now) {
  if (!display_) return;
  const Shown s = WhatToShow(now);
  const auto begin = Clock::now();
  // A copy an animation is still composing is left to it.
  back_ = recorder_->Writable(std::move(back_));
  *back_ = *display_;
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
  handOver_.HandOver(back_, {s.textCursor, s.arrow, s.scriptX, s.scriptY}, micros);
  window_->Wake();
  published_ = s;
  lastPublish_ = now;
  forcePublish_ = false;
}

void WindowHost::HoldStopMessage() {
  const auto until = Clock::now() + kStopMessageTime;
  const std::uint64_t seen = handOver_.dismissals();
  for (;;) {
    if (handOver_.quit() || handOver_.dismissals() != seen) return;
    const auto now = Clock::now();
    if (now >= until) return;
    PublishIfDue(now);  // the message, with its blinking cursor
    handOver_.SleepUntilDismissed(std::min(until, NextFrameAt(Clock::now())), seen);
  }
}

void WindowHost::ShowNow(bool present) {
  Publish(Clock::now());
  const std::uint64_t serial = handOver_.AskForNow(present);
  window_->Wake();
  handOver_.AwaitShown(serial, present);
}

}  // namespace ri3
