/*
 * Holds a host's settings and mouse script and writes the run's files. Shots are rendered and
 * written at once, when a scene ends, a time is reached or the script names one. Recorded input
 * and the animation grow in memory, fed by NoteMouseRead and NoteShown, and reach the disk only in
 * Finish. NoteMouseRead also keeps the position at which NoteShown draws the arrow.
 */
#include "host/host_common.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "core/careful_write.hpp"
#include "core/display.hpp"
#include "core/errors.hpp"
#include "host/png_writer.hpp"
#include "host/screen_render.hpp"

namespace ri3 {

HostBase::HostBase(HostConfig config) : config_(std::move(config)) {
  // TakeTimedShots looks only at the front, so the list must be in time order; the stable sort
  // keeps shots of equal time in the order given.
  std::stable_sort(config_.shotsAt.begin(), config_.shotsAt.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (config_.script) PlayScript(*config_.script);
  // The recorder exists only when a file was asked for, so later code tests the pointer instead of
  // the setting.
  if (config_.recordFile) recorder_ = std::make_unique<InputRecorder>();
}

void HostBase::PlayScript(std::vector<ScriptLine> lines) {
  config_.script = lines;
  script_ = ScriptedMouse(std::move(lines));
}

void HostBase::NoteMouseRead(MouseState state) {
  mouse_ = state;
  if (recorder_) recorder_->Read(Now(), state);
}

void HostBase::NoteShown(std::uint64_t now) {
  if (!config_.gifFile || !display_) return;
  const bool arrow = display_->mode() == DisplayMode::Graphics && CursorVisible();
  const Shown shown{display_->generation(), arrow, arrow ? mouse_.x : std::int16_t{-1},
                    arrow ? mouse_.y : std::int16_t{-1}};
  // Without the gif_ test, a first picture equal to the initial shown_ would be left out. A hidden
  // arrow counts as (-1, -1), so unseen mouse moves add nothing.
  if (gif_ && shown == shown_) return;
  if (!gif_) {
    // Made at the first picture rather than at construction, and only when a GIF file is set.
    gif_ = std::make_unique<GifAnimation>(config_.gifScale);
    picture_ = std::make_unique<ScreenPicture>();
  }
  shown_ = shown;
  ComposePicture(*display_, arrow, shown.x, shown.y, *picture_);
  gif_->Show(*picture_, now);
}

void HostBase::WriteAnimation(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // The length is passed explicitly because the bytes may contain zeros.
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::int16_t HostBase::MouseReset(std::int16_t& buttons) {
  cursorCount_ = -1;
  buttons = config_.mousePresent ? 3 : 0;
  return config_.mousePresent ? -1 : 0;
}

void HostBase::Trace(std::string_view event, std::string_view detail) {
  if (!config_.trace) return;
  const std::uint64_t t = Now();
  std::fprintf(stderr, "t=%llu.%06llu %.*s %.*s\n", static_cast<unsigned long long>(t / 1'000'000),
               static_cast<unsigned long long>(t % 1'000'000), static_cast<int>(event.size()), event.data(),
               static_cast<int>(detail.size()), detail.data());
}

// The count moves on even with scene shots off. The third scene, named intro, gives 03-intro.png.
void HostBase::SceneEnded(std::string_view scene) {
  ++sceneNumber_;
  if (!config_.sceneShots) return;
  char number[16];
  std::snprintf(number, sizeof number, "%02d-", sceneNumber_);
  WriteShot(number + std::string(scene) + ".png");
}

// Needs a display. The buffer holds one 32-bit value per pixel, and the arrow is not passed to the
// rendering.
void HostBase::WriteShot(const std::string& name) {
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  RenderScreen(*display_, rgb);
  WritePng(config_.shotsDir / name, kScreenWidth, kScreenHeight, rgb);
}

// One call catches up on everything due: with shots at 100 and 250 and Now() at 300, both are
// written and show the same screen. Erasing the front entry keeps a shot from being taken twice.
void HostBase::TakeTimedShots() {
  while (!config_.shotsAt.empty() && config_.shotsAt.front().first <= Now()) {
    WriteShot(config_.shotsAt.front().second);
    config_.shotsAt.erase(config_.shotsAt.begin());
  }
}

MouseState HostBase::ReadScript() {
  return script_.Read(Now(), [this](const std::string& name) { WriteShot(name); });
}

// Takes the script's pending shots, then writes the input and the animation. Timed shots still in
// the future are not taken.
void HostBase::Finish() {
  // Each file is written even when another one fails; the first failure is reported.
  std::exception_ptr failure;
  const auto attempt = [&](auto&& write) {
    try {
      write();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  attempt([&] {
    // Each name once: they all show the last screen.
    std::vector<std::string> names = script_.PendingShots();
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& name : names) WriteShot(name);
  });
  if (recorder_)
    attempt([&] {
      const std::string text = recorder_->Script(config_.version, StartClockMicros(), Now());
      WriteWholeFile(*config_.recordFile, text);
    });
  if (gif_)
    attempt([&] {
      // Picks up anything drawn since the last call, and must come first because the animation
      // accepts no picture once finished.
      NoteShown(Now());
      WriteAnimation(*config_.gifFile, gif_->Finish(Now()));
      // With the animation gone, a second Finish does not write it again.
      gif_.reset();
    });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ri3
