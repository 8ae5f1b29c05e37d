#include "host/sdl_window.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "core/translations.hpp"
#include "host/pictures_folder.hpp"
#include "host/pointer_steering.hpp"
#include "host/window_choices.hpp"
#include "host/window_host.hpp"
#include "host/window_icon.hpp"
#include "host/window_notices.hpp"
#include "record/png_writer.hpp"
#include "screen/arrow_cursor.hpp"
#include "screen/screen_render.hpp"

namespace ri3 {

namespace {

using namespace std::chrono_literals;
using Clock = WindowHost::Clock;

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
// With nothing to show, the window's thread sleeps until an event or a wake-up, but no longer than this:
// SDL's event pump keeps the screen saver off by nudging it every 30 s.
constexpr int kLongestRestMs = 10'000;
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

// The keys that stand for the mouse: the arrows steer the pointer, Enter and Space are its left button,
// Backspace its right. Off with Ctrl, Alt or the logo key held: those are the desktop's and the window's.
std::optional<PointerSteering::Direction> SteeringKey(SDL_Keycode key) {
  using D = PointerSteering::Direction;
  switch (key) {
    case SDLK_LEFT:
      return D::kLeft;
    case SDLK_RIGHT:
      return D::kRight;
    case SDLK_UP:
      return D::kUp;
    case SDLK_DOWN:
      return D::kDown;
    default:
      return std::nullopt;
  }
}

// What holds a button for the pointer, besides the mouse: one bit each.
enum Holder : std::uint32_t {
  kEnter = 1,
  kKeypadEnter = 2,
  kSpace = 4,
  kBackspace = 8,
  kPadA = 16,
  kPadB = 32
};
constexpr std::uint32_t kLeftHolders = kEnter | kKeypadEnter | kSpace | kPadA,
                        kRightHolders = kBackspace | kPadB;

std::uint32_t ButtonKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
      return kEnter;
    case SDLK_KP_ENTER:
      return kKeypadEnter;
    case SDLK_SPACE:
      return kSpace;
    case SDLK_BACKSPACE:
      return kBackspace;
    default:
      return 0;
  }
}

std::optional<PointerSteering::Direction> PadDirection(Uint8 button) {
  using D = PointerSteering::Direction;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return D::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return D::kRight;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return D::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return D::kDown;
    default:
      return std::nullopt;
  }
}

constexpr std::string_view kPadNotice =
    TrLater("Gamepad: the stick or the d-pad moves the arrow, A clicks, B right-clicks");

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

#if defined(SDL_VIDEO_DRIVER_X11)
// Whether a window manager that does full screens (EWMH's _NET_WM_STATE_FULLSCREEN) runs on the display: it
// names its own window on the root window, and that window is there.
bool WindowManagerRuns(::Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data) == Success &&
                     data && type == XA_WINDOW && format == 32 && count == 1;
  const ::Window wm = named ? *reinterpret_cast<::Window*>(data) : 0;
  if (data) XFree(data);
  XWindowAttributes attributes{};
  return wm != 0 && XGetWindowAttributes(display, wm, &attributes) != 0;
}
#endif

// Whether the X server can hand OpenGL to a graphics card: direct rendering (DRI2, DRI3) or NVIDIA's own.
bool ServerRendersOnGraphicsCard(::Display* display) {
  int opcode = 0, event = 0, error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"})
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  return false;
}

// The index of SDL's render driver of that name, or -1.
int RenderDriverNamed(const char* name) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

// The ways of drawing the window tried in turn, until one draws.
enum class RendererTry {
  kChosen,          // what SDL_RENDER_DRIVER names
  kDirect,          // SDL's software renderer, its pictures straight to the display server (X11)
  kCardOnly,        // a graphics card's renderer; OpenGL drawn by the CPU refused
  kAccelerated,     // a graphics card's renderer, even OpenGL drawn by the CPU
  kSoftware,        // SDL's software renderer, through whatever the display takes (Wayland's only way)
};

// The order: the user's choice first; on X11 without direct rendering SDL's software renderer straight to the
// server (merely trying OpenGL there would load a software rasteriser and hold up the first frame by 80 ms);
// with a graphics card its renderer, unless its OpenGL is drawn by the CPU, which costs more than the software
// renderer. Wayland takes no pictures straight from the software renderer: there a renderer of the card's, even
// one drawn by the CPU, comes first. Every order ends on the renderers that draw anywhere.
std::vector<RendererTry> RendererOrder(bool userChose, bool x11, bool graphicsCard) {
  std::vector<RendererTry> order;
  if (userChose) order.push_back(RendererTry::kChosen);
  if (x11 && !graphicsCard) order.push_back(RendererTry::kDirect);
  if (x11 && graphicsCard) {
    order.push_back(RendererTry::kCardOnly);
    order.push_back(RendererTry::kDirect);
  }
  order.push_back(RendererTry::kAccelerated);
  order.push_back(RendererTry::kSoftware);
  return order;
}

// The window, on its own thread: everything SDL.
class SdlWindow final : public WindowView {
 public:
  explicit SdlWindow(WindowHost& host) : host_(host), frame_(std::make_shared<Display>()) {}

  int Open() override;
  void Run() override;
  void Close() override;
  void Wake() override;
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
  // The window's own lines over the picture, at the largest whole scale of the glyphs the picture allows.
  void PresentNotices(const WindowNotices::Showing& showing);
  void DrawNotices(const WindowNotices::Showing& showing, int columns);
  void UpdateLayout();
  // A renderer and the picture's texture, tried in the order that always ends on one that draws; false when
  // none does.
  bool MakeRenderer(bool x11, ::Display* display);
  bool TryRenderer(RendererTry how);
  // Sharp's enlarged picture and Smooth's halvings, made again when the picture or its layout changes.
  void MakeSteps();
  void DrawSteps();
  void ToggleScaling();
  // The system's pointer to where the game's is, the first time the window has it: the arrow does not jump.
  void PlacePointer();
  void ToggleFullscreen();
  // Without a window manager to ask, the window covers its display itself, and gives it back as it was.
  void ToggleOwnFullscreen();
  void SaveScreenshot();
  void ToggleAnimation();
  // ri3plus-YYYYMMDD-HHMMSS<extension> in the captures' folder (made when it is not there), not yet taken.
  // A name is taken when its capture starts and never again in this run: an F9 animation is written only
  // when it ends, and a press meanwhile must not pick its name.
  std::filesystem::path StampedPath(const char* extension);
  ScreenPoint ToScreen(int wx, int wy) const;
  // The keyboard and the pads as the mouse: the steered pointer and the buttons they hold go to the host as
  // the mouse's do.
  void SteeringKeyDown(const SDL_Keysym& key);
  void SteeringKeyUp(const SDL_Keysym& key);
  void PadEvent(const SDL_Event& event);
  void Hold(std::uint32_t holder, bool down);
  void LetEverythingGo();
  // The pointer where the steering has it now, told to the host when it moved.
  void Steer(bool advance);
  // The longest rest while the steering glides or a pad is there to be read, or a device was just plugged.
  int SteeringRestMs() const;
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
  Scaling scaling_ = Scaling::kCrisp;
  PictureLayout layout_{};
  double windowScale_ = 1;  // the picture's scale outside full screen, as the layout keeps it
  std::vector<StepSize> stepSizes_;
  std::vector<SDL_Texture*> steps_;  // render targets, one a size of stepSizes_
  bool stepsDrawn_ = false;
  bool pointerPlaced_ = false;
  float pointerScaleX_ = 1, pointerScaleY_ = 1;  // window coordinates to output pixels

  std::shared_ptr<Display> frame_;  // the game's screen as last handed over
  bool textCursor_ = false;
  std::vector<std::uint32_t> composed_;  // room for what is shown, when it is wanted: the picture and arrow
  std::uint64_t frameSerial_ = 0;
  bool arrow_ = false;
  std::int16_t scriptX_ = -1, scriptY_ = -1;
  ScreenPoint pointer_{kScreenWidth / 2, kScreenHeight / 2};
  ScreenPoint shownArrow_{-1, -1};
  bool needsUpload_ = true, needsPresent_ = true;
  bool presentedOnce_ = false;

  PointerSteering steering_;
  std::uint32_t holding_ = 0;  // the Holder bits down
  double stickX_ = 0, stickY_ = 0;
  std::vector<SDL_GameController*> pads_;
  int devicesFd_ = -1;                  // /dev/input watched: a device plugged in wakes the window's rest
  Clock::time_point devicesChanged_{};  // when it last changed: SDL finds the device a moment later

  ::Display* x11_ = nullptr;  // the X connection, on X11
  bool ownFullscreen_ = false;
  SDL_Rect windowed_{};  // where the window was and how large before it covered the display itself

  SDL_Texture* notices_ =
      nullptr;  // the lines as last drawn: the mark, the notice, the hint, the pause, a row each
  int noticeColumns_ = 0;
  WindowNotices::Showing shownNotices_;
  CaptureNames captureNames_;
  std::vector<std::uint32_t> noticePixels_;
};

// The window's own lines: white on a dark band; the recording's mark on red.
constexpr std::uint32_t kNoticeText = 0xFFFFFFFF;
constexpr std::uint32_t kNoticeBand = 0xC0000000;
constexpr std::uint32_t kMarkBand = 0xE0C00000;
// The rows of the lines' texture.
constexpr int kMarkRow = 0, kNoticeRow = 1, kHintRow = 2, kPausedRow = 3, kNoticeRows = 4;

int SdlWindow::Open() {
  const WindowSettings& settings = host_.settings();
  // Only a display the player can see: SDL's own drawing in memory ("offscreen", "dummy") would run the game
  // unseen, waiting for a mouse that never comes, unless the user asked for it by name.
  if (!UserChoseVideoDriver() && !DisplayNamed()) return 0;
  // The signals are the entry's (a stop writes the run's files); SDL's handlers would only queue a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class (X11's WM_CLASS, Wayland's app id) is the desktop entry's id, so that the dock and the
  // task switcher match the window to its launcher and its icon. SDL reads them from the environment.
  setenv("SDL_VIDEO_X11_WMCLASS", RI3_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", RI3_APP_ID, 0);
  // The window takes no text (its text input is stopped with the first picture), but SDL opens X's input
  // method all the same, which under a UTF-8 locale reads the locale's compose table of half a megabyte a
  // character at a time, with a lock on each once the process has threads: 7 ms of the launch. An empty table
  // costs nothing and changes nothing the window reads.
  setenv("XCOMPOSEFILE", "/dev/null", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 0;
  if (!host_.DisplayAnswered()) return 0;
  // The pads: without them (no joystick support here) the keyboard and the mouse still play.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !UserChoseVideoDriver() && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_Quit();
    return 0;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  scaling_ = settings.scaling;
  SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const int fits = DefaultScale(usable.w, usable.h - kTitleBarAllowance);
  int scale = settings.scale > 0 ? settings.scale : fits;
  if (scale > fits) {
    // A window larger than the screen would open partly off it.
    const std::string said = Tr("--scale {1} is larger than the screen: the window is {2}x",
                                {std::to_string(scale), std::to_string(fits)});
    scale = fits;
    ReportLine(said);
    host_.notices().Notice(said, Clock::now());
  }
  windowScale_ = scale;
  // On a high-DPI display the renderer draws in the display's own pixels; the picture is fitted to those, by
  // a whole number, so it stays crisp.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(std::string(kGameTitle).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale, kScreenHeight * scale, flags);
  if (!window_) return 0;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  const bool x11 = SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11;
  if (x11) x11_ = wm.info.x11.display;
  if (!MakeRenderer(x11, x11 ? wm.info.x11.display : nullptr)) {
    ReportLine(Tr("the window cannot draw: {1}", {SDL_GetError()}));
    return 0;
  }
  wakeEvent_ = SDL_RegisterEvents(1);
  if (x11) {
    xFd_ = ConnectionNumber(wm.info.x11.display);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The rest waits on the X connection alone, where SDL's word of a pad plugged in never comes.
    devicesFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (devicesFd_ >= 0 &&
        inotify_add_watch(devicesFd_, "/dev/input", IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVE) < 0) {
      close(devicesFd_);
      devicesFd_ = -1;
    }
    // The window destroyed from outside (xkill) takes the connection with it: the run ends as if the window
    // had been closed, not with Xlib's fatal error.
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(QuietIOError);
    XSetIOErrorExitHandler(wm.info.x11.display, &SdlWindow::ConnectionLost, &host_);
#endif
  }
  SDL_DisplayMode mode{};
  const int displayIndex = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  const int hz =
      SDL_GetCurrentDisplayMode(displayIndex, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  refresh_ = std::chrono::duration_cast<Clock::duration>(1s) / hz;
  // Full screen only once the window is there: without a window manager the window goes full screen itself.
  if (settings.fullscreen) ToggleFullscreen();
  UpdateLayout();
  return hz;
}

void SdlWindow::Close() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (devicesFd_ >= 0) close(devicesFd_);
  for (SDL_Texture* step : steps_) SDL_DestroyTexture(step);
  if (notices_) SDL_DestroyTexture(notices_);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void SdlWindow::Wake() {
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

void SdlWindow::Rest(int timeoutMs) {
  if (xFd_ >= 0 && wakeFd_ >= 0) {
    // Straight on the X connection and our own wake-up: a hand-over wakes this thread without a round trip
    // through the display server.
    pollfd fds[3] = {{xFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {devicesFd_, POLLIN, 0}};
    if (poll(fds, devicesFd_ >= 0 ? 3 : 2, timeoutMs) <= 0) return;
    if (fds[1].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t n = read(wakeFd_, &count, sizeof count);
    }
    if (devicesFd_ >= 0 && (fds[2].revents & POLLIN)) {
      alignas(inotify_event) char changes[4096];
      while (read(devicesFd_, changes, sizeof changes) > 0) {
      }
      devicesChanged_ = Clock::now();
    }
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeoutMs)) Handle(event);
}

void SdlWindow::Run() {
  SDL_Event event;
  WindowHandOver& handOver = host_.handOver();
  while (!handOver.stopping()) {
    // The first frame goes out before the window's first events (its mapping, exposure, focus) are read:
    // handling them first held the first picture up by a few milliseconds.
    if (presentedOnce_)
      while (SDL_PollEvent(&event)) Handle(event);
    Steer(true);
    TakeHandOver();
    if (arrow_ && !(ArrowAt() == shownArrow_)) needsUpload_ = true;
    if (!(host_.notices().Now(Clock::now()) == shownNotices_)) needsPresent_ = true;
    if (needsUpload_) Upload();
    const bool presentNow = handOver.TakePresentNow();
    if (presentNow || (needsPresent_ && Clock::now() >= lastPresent_ + refresh_)) Present();
    while (SDL_PollEvent(&event)) Handle(event);  // what the present read in from the display server
    if (handOver.stopping()) break;
    int timeoutMs = kLongestRestMs;
    if (needsPresent_ || needsUpload_) {
      const auto now = Clock::now(), allowed = lastPresent_ + refresh_;  // at most one frame per refresh
      timeoutMs = allowed <= now
                      ? 0
                      : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(allowed - now).count());
    }
    if (const auto change = host_.notices().NextChange(Clock::now()); change != Clock::time_point::max())
      timeoutMs = std::min(
          timeoutMs, static_cast<int>(std::max<std::int64_t>(
                         1, std::chrono::ceil<std::chrono::milliseconds>(change - Clock::now()).count())));
    timeoutMs = std::min(timeoutMs, SteeringRestMs());
    if (timeoutMs > 0) Rest(timeoutMs);
  }
}

void SdlWindow::TakeHandOver() {
  WindowHandOver::Latest latest;
  if (host_.handOver().Take(frame_, latest)) needsUpload_ = true;
  const WindowHandOver::Overlay& overlay = latest.overlay;
  if (arrow_ != overlay.arrow || scriptX_ != overlay.scriptX || scriptY_ != overlay.scriptY) {
    needsUpload_ = true;
    // The window's pointer follows the script's: once the player has the mouse, the keys and pads go on from
    // where the script left it.
    if (overlay.scriptX >= 0) {
      pointer_ = {overlay.scriptX, overlay.scriptY};
      steering_.MoveTo(pointer_);
    }
  }
  frameSerial_ = latest.serial;
  textCursor_ = overlay.textCursor;
  arrow_ = overlay.arrow;
  scriptX_ = overlay.scriptX;
  scriptY_ = overlay.scriptY;
}

void SdlWindow::Upload() {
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
  host_.PictureShown(*frame_, arrow_, shownArrow_.x, shownArrow_.y);
  stepsDrawn_ = false;
  needsUpload_ = false;
  needsPresent_ = true;
  const double micros = std::chrono::duration<double, std::micro>(Clock::now() - begin).count();
  host_.handOver().Uploaded(frameSerial_, micros);
}

void SdlWindow::Compose(std::vector<std::uint32_t>& out) const {
  out.resize(kPixels);
  RenderScreen(*frame_, out, textCursor_);
  if (shownArrow_.x >= 0) DrawArrowCursor(out, shownArrow_.x, shownArrow_.y);
}

void SdlWindow::Present() {
  lastPresent_ = Clock::now();
  if (!stepsDrawn_) DrawSteps();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect target{picture_.x, picture_.y, picture_.w, picture_.h};
  SDL_RenderCopy(renderer_, steps_.empty() ? texture_ : steps_.back(), nullptr, &target);
  PresentNotices(host_.notices().Now(lastPresent_));
  SDL_RenderPresent(renderer_);
  needsPresent_ = false;
  if (!presentedOnce_) {
    presentedOnce_ = true;
    host_.Trace("shown", "first-frame");  // for measuring the launch
    // What the first picture does not need waits for it: each is a round trip to the display server.
    SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth, kSmallestWindowHeight);
    SDL_ShowCursor(SDL_DISABLE);  // the program draws the driver's arrow itself
    SDL_StopTextInput();
    // The game's own icon, as its desktop entry and page have it (Wayland takes it from the entry).
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(kWindowIcon.data()), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  host_.handOver().Presented(frameSerial_);
}

void SdlWindow::PresentNotices(const WindowNotices::Showing& showing) {
  const int scale = std::max(1, picture_.w / kScreenWidth);
  const int columns = std::max(1, picture_.w / (kGlyphWidth * scale));
  if (!(showing == shownNotices_) || columns != noticeColumns_) DrawNotices(showing, columns);
  if (!notices_) return;
  const int width = columns * kGlyphWidth, height = kNoticeHeight * scale;
  const int left = picture_.x + (picture_.w - width * scale) / 2;
  int bottom = picture_.y + picture_.h;
  const auto line = [&](int row, bool shown) {
    if (!shown) return;
    const SDL_Rect from{0, row * kNoticeHeight, width, kNoticeHeight};
    const SDL_Rect to{left, bottom - height, width * scale, height};
    SDL_RenderCopy(renderer_, notices_, &from, &to);
    bottom -= height;
  };
  line(kHintRow, showing.hint);  // under the screen that waits, the lowest line
  line(kPausedRow, showing.paused);
  line(kNoticeRow, !showing.notice.empty());
  if (showing.recording) {
    const int markWidth = (static_cast<int>(kRecordingMark.size()) + 2) * kGlyphWidth;
    const SDL_Rect from{0, kMarkRow * kNoticeHeight, markWidth, kNoticeHeight};
    const SDL_Rect to{picture_.x + picture_.w - (markWidth + 4) * scale, picture_.y + 4 * scale,
                      markWidth * scale, height};
    SDL_RenderCopy(renderer_, notices_, &from, &to);
  }
}

void SdlWindow::DrawNotices(const WindowNotices::Showing& showing, int columns) {
  const int width = columns * kGlyphWidth;
  if (columns != noticeColumns_ || !notices_) {
    if (notices_) SDL_DestroyTexture(notices_);
    notices_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                                 kNoticeRows * kNoticeHeight);
    if (notices_) SDL_SetTextureBlendMode(notices_, SDL_BLENDMODE_BLEND);
    noticeColumns_ = columns;
  }
  shownNotices_ = showing;
  if (!notices_) return;
  noticePixels_.assign(static_cast<std::size_t>(width) * kNoticeRows * kNoticeHeight, 0);
  const auto row = [&](int index) {
    return std::span(noticePixels_).subspan(static_cast<std::size_t>(index) * width * kNoticeHeight);
  };
  const int markWidth = std::min(width, (static_cast<int>(kRecordingMark.size()) + 2) * kGlyphWidth);
  DrawNoticeLine(kRecordingMark, kNoticeText, kMarkBand, markWidth, width, row(kMarkRow));
  DrawNoticeLine(showing.notice, kNoticeText, kNoticeBand, width, width, row(kNoticeRow));
  DrawNoticeLine(Tr(kCloseHint), kNoticeText, kNoticeBand, width, width, row(kHintRow));
  DrawNoticeLine(Tr(kPausedLine), kNoticeText, kNoticeBand, width, width, row(kPausedRow));
  SDL_UpdateTexture(notices_, nullptr, noticePixels_.data(), width * 4);
}

void SdlWindow::Handle(const SDL_Event& event) {
  WindowHandOver& handOver = host_.handOver();
  const auto quit = [&] { handOver.Quit(); };
  const auto dismiss = [&] { handOver.Dismiss(); };
  const auto pointerEvent = [&](ScreenPoint at, std::int16_t bit, bool down, bool button) {
    host_.PointerEvent(at, bit, down, button, Clock::now());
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
        case SDL_WINDOWEVENT_FOCUS_LOST:
          LetEverythingGo();  // the key ups go elsewhere now
          break;
        case SDL_WINDOWEVENT_ENTER:
          PlacePointer();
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
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      stepsDrawn_ = false;
      needsPresent_ = true;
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
      else if ((key.sym == SDLK_p || key.sym == SDLK_PAUSE) && host_.TogglePause())
        needsPresent_ = true;
      else if (key.sym == SDLK_s && !(key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
        ToggleScaling();
      else if (!IsModifierKey(key.sym)) {
        SteeringKeyDown(key);
        dismiss();
      }
      break;
    }
    case SDL_KEYUP:
      SteeringKeyUp(event.key.keysym);
      break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      PadEvent(event);
      break;
    case SDL_MOUSEMOTION:
      pointerEvent(ToScreen(event.motion.x, event.motion.y), 0, false, false);
      steering_.MoveTo(pointer_);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointerEvent(ToScreen(event.button.x, event.button.y), ButtonBit(event.button.button),
                   event.type == SDL_MOUSEBUTTONDOWN, true);
      steering_.MoveTo(pointer_);
      break;
    default:
      break;  // the wake event: the loop looks at the hand-over next
  }
}

void SdlWindow::SteeringKeyDown(const SDL_Keysym& key) {
  if (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return;
  if (const auto direction = SteeringKey(key.sym)) {
    steering_.Press(*direction, PointerSteering::Source::kKeys, (key.mod & KMOD_SHIFT) != 0, Clock::now());
    Steer(false);
  } else if (const std::uint32_t holder = ButtonKey(key.sym)) {
    Hold(holder, true);
  }
}

void SdlWindow::SteeringKeyUp(const SDL_Keysym& key) {
  if (const auto direction = SteeringKey(key.sym)) {
    steering_.Release(*direction, PointerSteering::Source::kKeys, Clock::now());
    Steer(false);
  } else if (const std::uint32_t holder = ButtonKey(key.sym)) {
    Hold(holder, false);
  }
}

void SdlWindow::PadEvent(const SDL_Event& event) {
  using Source = PointerSteering::Source;
  const auto now = Clock::now();
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        if (std::find(pads_.begin(), pads_.end(), pad) != pads_.end()) {
          SDL_GameControllerClose(pad);  // told twice (found at the start, and added): opened once
          break;
        }
        pads_.push_back(pad);
        host_.notices().Notice(std::string(Tr(kPadNotice)), now);
        needsPresent_ = true;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which)) {
        pads_.erase(std::remove(pads_.begin(), pads_.end(), pad), pads_.end());
        SDL_GameControllerClose(pad);
      }
      // What the pad held is let go; another pad takes over from there.
      steering_.ReleaseAll(Source::kPad, now);
      stickX_ = stickY_ = 0;
      Hold(kPadA, false);
      Hold(kPadB, false);
      Steer(false);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      const Uint8 button = event.cbutton.button;
      if (const auto direction = PadDirection(button)) {
        if (down)
          steering_.Press(*direction, Source::kPad, false, now);
        else
          steering_.Release(*direction, Source::kPad, now);
        Steer(false);
      } else if (button == SDL_CONTROLLER_BUTTON_A || button == SDL_CONTROLLER_BUTTON_B) {
        Hold(button == SDL_CONTROLLER_BUTTON_A ? kPadA : kPadB, down);  // a press is a dismissal too
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const double tilt = event.caxis.value / 32767.0;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        stickX_ = tilt;
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stickY_ = tilt;
      else
        break;
      steering_.Stick(stickX_, stickY_, now);
      Steer(false);
      break;
    }
    default:
      break;
  }
}

void SdlWindow::Hold(std::uint32_t holder, bool down) {
  if (((holding_ & holder) != 0) == down) return;
  const std::uint32_t sharing = (holder & kLeftHolders) ? kLeftHolders : kRightHolders;
  const bool others = (holding_ & sharing & ~holder) != 0;
  holding_ = down ? holding_ | holder : holding_ & ~holder;
  if (others) return;  // the button stays as another key or pad button holds it
  host_.PointerEvent(pointer_, sharing == kLeftHolders ? 1 : 2, down, true, Clock::now());
}

void SdlWindow::LetEverythingGo() {
  const auto now = Clock::now();
  steering_.ReleaseAll(PointerSteering::Source::kKeys, now);
  steering_.ReleaseAll(PointerSteering::Source::kPad, now);
  stickX_ = stickY_ = 0;
  for (const std::uint32_t holder : {kEnter, kKeypadEnter, kSpace, kBackspace, kPadA, kPadB})
    Hold(holder, false);
}

void SdlWindow::Steer(bool advance) {
  if (advance && !steering_.gliding()) return;
  const auto now = Clock::now();
  const ScreenPoint at =
      advance ? steering_.Advance(now, (SDL_GetModState() & KMOD_SHIFT) != 0) : steering_.at();
  if (at == pointer_) return;
  host_.PointerEvent(at, 0, false, false, now);
  pointer_ = at;
}

int SdlWindow::SteeringRestMs() const {
  const int frame = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(refresh_).count());
  if (steering_.gliding() || !pads_.empty()) return frame;
  // A device just plugged in: SDL's own look at the devices sees it a moment after it appears.
  if (Clock::now() < devicesChanged_ + 3s) return 100;
  return kLongestRestMs;
}

ScreenPoint SdlWindow::ToScreen(int wx, int wy) const {
  return WindowToScreen(picture_, static_cast<int>(static_cast<float>(wx) * pointerScaleX_),
                        static_cast<int>(static_cast<float>(wy) * pointerScaleY_));
}

void SdlWindow::UpdateLayout() {
  int outputWidth = 0, outputHeight = 0, windowWidth = 0, windowHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  if (outputWidth <= 0 || outputHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return;
  const bool full = ownFullscreen_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  layout_ = LayPicture(outputWidth, outputHeight, scaling_, full, windowScale_);
  windowScale_ = layout_.windowScale;
  picture_ = layout_.rect;
  MakeSteps();
  pointerScaleX_ = static_cast<float>(outputWidth) / static_cast<float>(windowWidth);
  pointerScaleY_ = static_cast<float>(outputHeight) / static_cast<float>(windowHeight);
}

void SdlWindow::ToggleFullscreen() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL asks the window manager; with none to ask it would take the window for full screen while the window
  // keeps its size, and draw the picture for the whole display into it.
  if (ownFullscreen_ || (x11_ && !WindowManagerRuns(x11_))) {
    ToggleOwnFullscreen();
    return;
  }
#endif
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateLayout();
  needsPresent_ = true;
}

void SdlWindow::ToggleOwnFullscreen() {
  if (ownFullscreen_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    ownFullscreen_ = false;
  } else {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) return;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    SDL_RaiseWindow(window_);
    ownFullscreen_ = true;
  }
  UpdateLayout();
  needsPresent_ = true;
}

bool SdlWindow::MakeRenderer(bool x11, ::Display* display) {
  const bool userChose = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  const bool card = !x11 || ServerRendersOnGraphicsCard(display);
  for (const RendererTry how : RendererOrder(userChose, x11, card))
    if (TryRenderer(how)) return true;
  return false;
}

bool SdlWindow::TryRenderer(RendererTry how) {
  // No vsync: frames are paced here, and the game's waits never depend on them.
  switch (how) {
    case RendererTry::kChosen:
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      break;
    case RendererTry::kDirect:
      // The software renderer's pictures go to the display server as they are, not through OpenGL again.
      // The hint stays: SDL reads it again whenever the window's size changes.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer_ = SDL_CreateRenderer(window_, RenderDriverNamed("software"), SDL_RENDERER_SOFTWARE);
      break;
    case RendererTry::kCardOnly:
    case RendererTry::kAccelerated:
      // SDL's own order of the card's renderers, whatever SDL_RENDER_DRIVER names.
      for (int i = 0; i < SDL_GetNumRenderDrivers() && !renderer_; ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) != 0 || std::strcmp(info.name, "software") == 0) continue;
        renderer_ = SDL_CreateRenderer(window_, i, SDL_RENDERER_ACCELERATED);
        if (renderer_ && how == RendererTry::kCardOnly && RendersInSoftware(renderer_)) {
          host_.Trace("renderer-refused", std::string(info.name) + ": its OpenGL is drawn by the CPU");
          SDL_DestroyRenderer(renderer_);
          renderer_ = nullptr;
        }
      }
      break;
    case RendererTry::kSoftware:
      // Through whatever the display takes its pictures by (on Wayland, a renderer of its own).
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      renderer_ = SDL_CreateRenderer(window_, RenderDriverNamed("software"), SDL_RENDERER_SOFTWARE);
      break;
  }
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
  SDL_RendererInfo info{};
  if (!texture_) {
    const std::string why = SDL_GetError();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    constexpr std::array<std::string_view, 5> kNames = {"chosen", "direct", "card", "accelerated", "software"};
    host_.Trace("renderer-failed", std::string(kNames[static_cast<std::size_t>(how)]) + ": " + why);
    SDL_SetError("%s", why.c_str());
    return false;
  }
  SDL_GetRendererInfo(renderer_, &info);
  std::string taken = info.name;
  if (how == RendererTry::kDirect) taken += ", straight to the display server";
  if (how == RendererTry::kAccelerated && RendersInSoftware(renderer_)) taken += ", drawn by the CPU";
  host_.Trace("renderer", taken);
  return true;
}

void SdlWindow::MakeSteps() {
  std::vector<StepSize> sizes = DrawingSteps(layout_);
  // Each step is drawn from the one before: 640x480 enlarged by whole pixels, every smoothing step linear.
  SDL_SetTextureScaleMode(texture_, layout_.drawing == Drawing::kSmooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  stepsDrawn_ = false;
  if (sizes == stepSizes_) return;
  for (SDL_Texture* step : steps_) SDL_DestroyTexture(step);
  steps_.clear();
  for (const StepSize& size : sizes) {
    SDL_Texture* step =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, size.w, size.h);
    if (!step) {
      // A renderer without pictures of its own to draw into: smoothed straight from 640x480.
      for (SDL_Texture* made : steps_) SDL_DestroyTexture(made);
      steps_.clear();
      SDL_SetTextureScaleMode(texture_, layout_.drawing == Drawing::kCrisp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      break;
    }
    SDL_SetTextureScaleMode(step, SDL_ScaleModeLinear);
    steps_.push_back(step);
  }
  stepSizes_ = steps_.empty() ? std::vector<StepSize>{} : std::move(sizes);
}

void SdlWindow::DrawSteps() {
  SDL_Texture* from = texture_;
  for (SDL_Texture* step : steps_) {
    SDL_SetRenderTarget(renderer_, step);
    SDL_RenderCopy(renderer_, from, nullptr, nullptr);
    from = step;
  }
  if (!steps_.empty()) SDL_SetRenderTarget(renderer_, nullptr);
  stepsDrawn_ = true;
}

void SdlWindow::ToggleScaling() {
  scaling_ = scaling_ == Scaling::kCrisp ? Scaling::kFit : Scaling::kCrisp;
  UpdateLayout();
  needsPresent_ = true;
  const std::string_view name = Tr(scaling_ == Scaling::kCrisp ? TrLater("Crisp") : TrLater("Fit"));
  try {
    if (!host_.settings().choicesFile.empty()) SaveScalingChoice(host_.settings().choicesFile, scaling_);
    host_.notices().Notice(Tr("Scaling: {1}", {name}), Clock::now());
  } catch (const std::exception& e) {
    // The choice holds for this run all the same.
    ReportLine(e.what());
    host_.notices().Notice(Tr("Scaling: {1}, not kept: {2}", {name, e.what()}), Clock::now());
  }
}

void SdlWindow::PlacePointer() {
  if (pointerPlaced_) return;
  pointerPlaced_ = true;
  const OutputPoint at = ScreenToWindow(picture_, pointer_);
  SDL_WarpMouseInWindow(window_, static_cast<int>(static_cast<float>(at.x) / pointerScaleX_),
                        static_cast<int>(static_cast<float>(at.y) / pointerScaleY_));
  // Where the pointer came in is not where the game's is: the motion already queued is no move of the game's.
  SDL_FlushEvent(SDL_MOUSEMOTION);
}

std::filesystem::path SdlWindow::StampedPath(const char* extension) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "ri3plus-%Y%m%d-%H%M%S", &local);
  // Two pictures in one second must not overwrite each other.
  const std::filesystem::path& dir = host_.settings().capturesDir;
  MakeCapturesFolder(dir);
  return captureNames_.Take(dir, stamp, extension);
}

void SdlWindow::ToggleAnimation() {
  AnimationRecorder& recorder = host_.animation();
  if (recorder.running()) {
    recorder.Stop(host_.Now());  // the recorder prints the path once it is written, and tells the notices
    host_.notices().Recording(false);
    SDL_SetWindowTitle(window_, std::string(kGameTitle).c_str());
    return;
  }
  std::filesystem::path path;
  try {
    path = StampedPath(".gif");
  } catch (const std::exception& e) {
    // No folder to write it into: the run goes on without it.
    ReportLine(e.what());
    host_.notices().Notice(Tr("GIF not saved: {1}", {e.what()}), Clock::now());
    needsPresent_ = true;
    return;
  }
  recorder.Start(path, host_.Now());
  host_.notices().Recording(true);  // the mark says so, as the title does; the terminal hears of the file
  SDL_SetWindowTitle(window_, Tr("{1} (recording a GIF)", {kGameTitle}).c_str());
  needsUpload_ = true;  // the recording begins with the picture on show
}

void SdlWindow::SaveScreenshot() {
  Compose(composed_);
  try {
    const auto path = StampedPath(".png");
    WritePng(path, kScreenWidth, kScreenHeight, composed_);
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    host_.notices().Notice(Tr("Screenshot saved: {1}", {path.string()}), Clock::now());
  } catch (const std::exception& e) {
    // A screenshot is the player's extra, not the game's: the run goes on.
    ReportLine(e.what());
    host_.notices().Notice(Tr("Screenshot not saved: {1}", {e.what()}), Clock::now());
  }
  needsPresent_ = true;
}

#if defined(SDL_VIDEO_DRIVER_X11)
void SdlWindow::ConnectionLost(::Display*, void* host) {
  static_cast<WindowHost*>(host)->handOver().ConnectionLost();
  // Back in Xlib or SDL every call would meet the dead connection; this thread has nothing left to do.
  for (;;) pause();
}
#endif

}  // namespace

std::unique_ptr<HostBase> MakeWindowHost(HostConfig config, const WindowSettings& settings) {
  auto host = std::make_unique<WindowHost>(std::move(config), settings,
                                           [](WindowHost& h) { return std::make_unique<SdlWindow>(h); });
  if (host->unanswered()) {
    // Its window thread may come back from the display library at any time: the host stays as it is.
    [[maybe_unused]] WindowHost* left = host.release();
    EndWithoutLibraryCleanUp();
    const char* display = std::getenv("DISPLAY");
    throw RunEnd(kExitStartupStop, Tr("cannot open the display: {1}: the display server does not answer",
                                      {display ? display : ""}));
  }
  if (!host->opened()) return nullptr;
  return host;
}

}  // namespace ri3
