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
// The input script is used up: the player has the mouse, from where the script left it.
EM_JS(void, ri3_script_ended, (int x, int y), { Module.web.scriptEnded(x, y); });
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
    : RealClockHost(HostConfig{},
                    {.start = At(emscripten_get_now()),
                     .startClockMicros = static_cast<std::uint64_t>(ri3_local_time_of_day_ms() * 1000),
                     .refresh = Pacing::Clock::duration::zero(),  // the page paces the pictures itself
                     .maxCatchUp = std::chrono::duration_cast<Pacing::Clock::duration>(
                         std::chrono::duration<double, std::milli>(kMaxCatchUpMs)),
                     .arrowFollowsPointer = false}),
      picture_(kPixels, 0),
      rgba_(kPixels * 4, 0) {
  // The in-memory file system starts with a umask that takes every permission from a new file: FACE.DAT would
  // be written unreadable. This is the usual one.
  ::umask(022);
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

RealClockHost::TimePoint WebHost::RealNow() const {
  return At(emscripten_get_now());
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

void WebHost::RestUntil(TimePoint until, bool wakeOnInput, bool /*exact*/) {
  // The page's timers wake a little late; the next wait makes up for it.
  ri3_rest(Ms(until), wakeOnInput ? 1 : 0);
}

void WebHost::Pointer(int x, int y, int buttons) {
  PointerInput(static_cast<std::int16_t>(std::clamp(x, 0, kScreenWidth - 1)),
               static_cast<std::int16_t>(std::clamp(y, 0, kScreenHeight - 1)),
               static_cast<std::int16_t>(buttons & 7), RealNow());
}

void WebHost::ScriptEnded(std::int16_t x, std::int16_t y) {
  ri3_script_ended(x, y);
}

void WebHost::SendPicture(TimePoint /*now*/, const Shown& shown) {
  // The page draws the screen as it is when its animation frame comes, at most one a frame: a request is
  // made only for what it has not drawn yet.
  if (!everDrawn_ || !(shown == drawn_)) ri3_request_frame();
}

void WebHost::Frame(bool force) {
  if (!display_) return;
  const Shown s = WhatToShow(ProgramNow());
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

// The page's pause (1) and going on (0), as the window's P key: program time stands still meanwhile, and
// neither the run's recording nor what the game reads counts the pause.
EMSCRIPTEN_KEEPALIVE void ri3_web_set_paused(ri3::WebHost* host, int paused) {
  host->SetPaused(paused != 0);
}

}  // extern "C"
