#include "host/web_host.hpp"

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "core/scene_shot_name.hpp"
#include "screen/arrow_cursor.hpp"
#include "screen/screen_render.hpp"

// --- the page's side (Module.web: web/run.js's hostCalls) ---

// Milliseconds since the local midnight, as the browser's clock tells it.
EM_JS(double, ri3_local_time_of_day_ms, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});
EM_JS(void, ri3_request_frame, (), { Module.web.requestFrame(); });
EM_JS(void, ri3_draw_now, (), { Module.web.drawNow(); });
// Resolves at `until` (performance.now() time; Infinity: never), or on the next input when asked.
EM_ASYNC_JS(void, ri3_rest, (double until, int wakeOnInput),
            { await Module.web.rest(until, wakeOnInput != 0); });
EM_JS(void, ri3_started, (void* host), { Module.web.started(host, Module); });
EM_JS(void, ri3_ended, (int code), { Module.web.ended(code); });
EM_JS(void, ri3_file_written, (const char* path), { Module.web.fileWritten(UTF8ToString(path)); });
// The scenes begun and the files opened: the page names the scene and the grade shown in the canvas's label.
EM_JS(void, ri3_traced, (const char* event, const char* detail),
      { Module.web.traced(UTF8ToString(event), UTF8ToString(detail)); });
// The frame: the picture's bytes, and the first row and the count of the rows that changed.
EM_JS(void, ri3_frame, (const std::uint8_t* rgba, int size, int firstRow, int rowCount),
      { Module.web.frame(new Uint8ClampedArray(HEAPU8.buffer, rgba, size), firstRow, rowCount); });
EM_JS(void, ri3_offer_picture, (const char* name, const std::uint8_t* rgba, int width, int height), {
  Module.web.offerPicture(UTF8ToString(name), HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});

namespace ri3 {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The page's milliseconds (performance.now()) as the pacing's and the button queue's time, and back.
Pacing::TimePoint At(double ms) {
  return Pacing::TimePoint(
      std::chrono::duration_cast<Pacing::Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
}
double Ms(Pacing::TimePoint at) {
  if (at == Pacing::kNever) return kInfinity;
  return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}
constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// 0x00RRGGBB pixels as the canvas's bytes: red, green, blue, opaque.
void ToRgba(std::span<const std::uint32_t> picture, std::span<std::uint8_t> rgba) {
  std::uint8_t* out = rgba.data();
  for (const std::uint32_t p : picture) {
    *out++ = static_cast<std::uint8_t>(p >> 16);
    *out++ = static_cast<std::uint8_t>(p >> 8);
    *out++ = static_cast<std::uint8_t>(p);
    *out++ = 255;
  }
}

}  // namespace

void PagePictures::SceneEnded(const Display& display, int number, std::string_view scene) {
  if (!sceneShots_) return;
  Offer(display, SceneShotName(number, scene));
}

void PagePictures::ShotAsked(const Display& display, const std::string& name) {
  Offer(display, name);
}

void PagePictures::Offer(const Display& display, const std::string& name) {
  std::vector<std::uint32_t> picture(kPixels);
  RenderScreen(display, picture);
  std::vector<std::uint8_t> rgba(kPixels * 4);
  ToRgba(picture, rgba);
  ri3_offer_picture(name.c_str(), rgba.data(), kScreenWidth, kScreenHeight);
}

WebHost::WebHost()
    : HostBase(HostConfig{}),
      start_(emscripten_get_now()),
      pacing_(At(start_), Pacing::Clock::duration::zero()),
      picture_(kPixels, 0),
      rgba_(kPixels * 4, 0) {
  // The in-memory file system starts with a umask that takes every permission from a new file: FACE.DAT would
  // be written unreadable. This is the usual one.
  ::umask(022);
  startClock_ = static_cast<std::uint64_t>(ri3_local_time_of_day_ms() * 1000);
}

void WebHost::Configure(HostConfig config) {
  config_ = std::move(config);
  if (config_.script) script_ = ScriptedMouse(std::exchange(*config_.script, {}));
}

void WebHost::Started() {
  ri3_started(this);
}

void WebHost::Ended(int exitCode) {
  ri3_ended(exitCode);
}

double WebHost::NowMs() const {
  return pausedAt_.value_or(emscripten_get_now()) - pausedMs_;
}

double WebHost::TimeOfDayMs() const {
  constexpr double kDayMs = 86'400'000;
  return std::fmod(ri3_local_time_of_day_ms() - std::fmod(pausedMs_, kDayMs) + kDayMs, kDayMs);
}

void WebHost::SetPaused(bool paused) {
  if (paused == pausedAt_.has_value()) return;
  if (paused) {
    pausedAt_ = emscripten_get_now();
    return;
  }
  pausedMs_ += emscripten_get_now() - *pausedAt_;
  pausedAt_.reset();
}

std::uint64_t WebHost::Now() const {
  return static_cast<std::uint64_t>(std::max(0.0, (NowMs() - start_) * 1000.0));
}

void WebHost::AttachDisplay(const Display& display) {
  Host::AttachDisplay(display);
  RequestFrameIfChanged(NowMs());
}

void WebHost::CheckQuit() const {
  if (quit_) throw QuitRequested{};
}

void WebHost::Trace(std::string_view event, std::string_view detail) {
  HostBase::Trace(event, detail);
  if (event == "begin" || event == "open")
    ri3_traced(std::string(event).c_str(), std::string(detail).c_str());
}

void WebHost::FileWritten(const std::filesystem::path& path) {
  ri3_file_written(path.c_str());
}

void WebHost::RestUntil(double until, bool wakeOnInput) {
  ri3_rest(until + pausedMs_, wakeOnInput ? 1 : 0);  // the page's time
}

std::uint64_t WebHost::generation() const {
  return display_ ? display_->generation() : 0;
}

void WebHost::Wait(std::uint32_t microseconds) {
  CheckQuit();
  pacing_.Waited();
  const double now = NowMs();
  // Counted from when the last wait should have ended when that one woke late: late wakes do not add up.
  const double deadline = now - lateness_ + microseconds / 1000.0;
  RequestFrameIfChanged(now);
  for (double t = now; t < deadline; t = NowMs()) {
    RestUntil(deadline, false);
    CheckQuit();
  }
  lateness_ = std::min(NowMs() - deadline, kMaxCatchUpMs);
}

Pacing::MousePoll WebHost::MousePoll(double now) const {
  Pacing::MousePoll poll;
  poll.generation = generation();
  poll.scripted = scripted();
  if (scripted()) {
    poll.nothingNew = true;  // the script moves by time
    if (const auto due = ScriptDueSoon()) poll.scriptDue = At(start_ + static_cast<double>(*due) / 1000.0);
  } else {
    const MouseState& last = pacing_.lastMouse();
    poll.nothingNew = buttons_.pending()
                          ? buttons_.HeldBack(At(now))
                          : last.buttons == buttons_.buttons() && last.x == pointerX_ && last.y == pointerY_;
    if (buttons_.pending()) poll.releaseDue = buttons_.ReleaseDue();
  }
  return poll;
}

MouseState WebHost::ReadMouse() {
  CheckQuit();
  double now = NowMs();
  RequestFrameIfChanged(now);
  if (const auto until = pacing_.MouseRest(At(now), MousePoll(now), WhatToShow(now))) {
    // A busy poll that would see nothing new: rest until something happens (the browser's turn).
    RestUntil(Ms(*until), !scripted());
    CheckQuit();
    now = NowMs();
    RequestFrameIfChanged(now);
    lateness_ = 0;  // the game paused here: the next wait starts afresh
  }
  const MouseState state = scripted() ? ReadScript() : RealPointer(now);
  NoteMouseRead(state);
  pacing_.MouseRead(state, generation());
  return state;
}

std::int32_t WebHost::ReadTimeOfDay() {
  CheckQuit();
  const double now = NowMs();
  RequestFrameIfChanged(now);
  double ms = TimeOfDayMs();
  auto second = static_cast<std::int32_t>(ms / 1000) % 86'400;
  const auto untilNextSecond = std::chrono::duration_cast<Pacing::Clock::duration>(
      std::chrono::duration<double, std::milli>(1000 - std::fmod(ms, 1000)));
  if (const auto until =
          pacing_.ClockRest(At(now), {second, untilNextSecond, generation()}, WhatToShow(now))) {
    // Polling for the next second: rest until it comes.
    RestUntil(Ms(*until), false);
    CheckQuit();
    RequestFrameIfChanged(NowMs());
    ms = TimeOfDayMs();
    second = static_cast<std::int32_t>(ms / 1000) % 86'400;
    lateness_ = 0;
  }
  pacing_.ClockRead(second, generation());
  return second;
}

void WebHost::Pointer(int x, int y, int buttons) {
  pointerX_ = static_cast<std::int16_t>(std::clamp(x, 0, kScreenWidth - 1));
  pointerY_ = static_cast<std::int16_t>(std::clamp(y, 0, kScreenHeight - 1));
  buttons_.Set(static_cast<std::int16_t>(buttons & 7), At(NowMs()));
}

MouseState WebHost::RealPointer(double now) {
  return {buttons_.Read(At(now)), pointerX_, pointerY_};
}

Shown WebHost::WhatToShow(double now) const {
  Shown s;
  if (!display_) return s;
  s.generation = display_->generation();
  s.graphics = display_->mode() == DisplayMode::Graphics;
  if (s.graphics) {
    s.arrow = CursorVisible();
    if (s.arrow) {
      const MouseState& last = pacing_.lastMouse();
      const bool fromScript = scripted() && last.x >= 0;
      s.arrowX = fromScript ? last.x : pointerX_;
      s.arrowY = fromScript ? last.y : pointerY_;
    }
  } else {
    s.textCursor = pacing_.CursorOn(At(now));
  }
  return s;
}

void WebHost::RequestFrameIfChanged(double now) {
  if (!display_) return;
  const Shown s = WhatToShow(now);
  // Asked for again at every call until the page has drawn it, so a request the page could not serve yet is
  // not lost.
  if (!everDrawn_ || !(s == drawn_)) ri3_request_frame();
  // Drawn or on its way: the pacing's next picture is due at the next change or blink.
  pacing_.Published(At(now), s);
}

void WebHost::Frame(bool force) {
  if (!display_) return;
  const Shown s = WhatToShow(NowMs());
  if (!force && everDrawn_ && s == drawn_) return;
  if (force) changes_.Forget();
  const RowBand band = changes_.Next(*display_, s);
  drawn_ = s;
  everDrawn_ = true;
  if (band.empty()) return;  // drawn again, but the same picture
  RenderScreenRows(*display_, picture_, band.first, band.count, s.textCursor);
  // The arrow's rows outside the band hold it already.
  if (s.arrow) DrawArrowCursor(picture_, s.arrowX, s.arrowY);
  const auto from = static_cast<std::size_t>(band.first) * kScreenWidth,
             pixels = static_cast<std::size_t>(band.count) * kScreenWidth;
  ToRgba(std::span(picture_).subspan(from, pixels), std::span(rgba_).subspan(from * 4, pixels * 4));
  ri3_frame(rgba_.data(), static_cast<int>(rgba_.size()), band.first, band.count);
}

void WebHost::ShowNow() {
  pacing_.StopBlinking();  // nothing types on the text screen any more
  ri3_draw_now();
}

}  // namespace ri3

// --- what the page calls ---
extern "C" {

EMSCRIPTEN_KEEPALIVE void ri3_web_pointer(ri3::WebHost* host, int x, int y, int buttons) {
  host->Pointer(x, y, buttons);
}

EMSCRIPTEN_KEEPALIVE void ri3_web_frame(ri3::WebHost* host, int force) {
  host->Frame(force != 0);
}

EMSCRIPTEN_KEEPALIVE void ri3_web_quit(ri3::WebHost* host) {
  host->Quit();
}

EMSCRIPTEN_KEEPALIVE void ri3_web_set_paused(ri3::WebHost* host, int paused) {
  host->SetPaused(paused != 0);
}

}  // extern "C"
