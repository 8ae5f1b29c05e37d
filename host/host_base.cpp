#include "host/host_base.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <vector>

#include "core/display.hpp"

namespace ri3 {

HostBase::HostBase(HostConfig config) : config_(std::move(config)) {
  if (config_.script) PlayScript(std::move(*config_.script));
}

void HostBase::PlayScript(MouseScript script) {
  // One copy of a script of millions of lines: the mouse's. config_.script only says that one plays.
  config_.script.emplace();
  script_ = ScriptedMouse(std::move(script));
}

void HostBase::NoteMouseRead(MouseState state) {
  mouse_ = state;
  for (Recorder* recorder : recorders_) recorder->MouseRead(Now(), state);
}

void HostBase::NoteTime() {
  for (Recorder* recorder : recorders_) recorder->TimePassed(*display_, Now());
}

// With no recorders the result stays at the largest value, meaning no time is wanted.
std::uint64_t HostBase::NextTimeWanted() const {
  std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
  for (const Recorder* recorder : recorders_) next = std::min(next, recorder->NextTimeWanted());
  return next;
}

bool HostBase::PicturesWanted() const {
  for (const Recorder* recorder : recorders_)
    if (recorder->WantsPictures()) return true;
  return false;
}

void HostBase::NoteShown(std::uint64_t now) {
  if (!display_ || !PicturesWanted()) return;
  const bool arrow = display_->mode() == DisplayMode::Graphics && CursorVisible();
  // A hidden arrow is put at (-1, -1), so a mouse moving from x 100 to 120 unseen compares equal
  // and makes no new picture.
  const Shown shown{display_->generation(), display_->mode() == DisplayMode::Graphics, arrow,
                    arrow ? mouse_.x : std::int16_t{-1}, arrow ? mouse_.y : std::int16_t{-1}};
  // shown_ starts empty, so the first picture is told of whatever it holds.
  if (shown_ == shown) return;
  shown_ = shown;
  TellShown(*display_, arrow, shown.arrowX, shown.arrowY, now);
}

void HostBase::TellShown(const Display& display, bool arrow, int x, int y, std::uint64_t now) const {
  for (Recorder* recorder : recorders_)
    if (recorder->WantsPictures()) recorder->Shown(display, arrow, x, y, now);
}

std::int16_t HostBase::MouseReset(std::int16_t& buttons) {
  cursorCount_ = -1;
  buttons = config_.mousePresent ? 3 : 0;
  return config_.mousePresent ? -1 : 0;
}

void HostBase::Trace(std::string_view event, std::string_view detail) {
  if (!config_.trace) return;
  const std::uint64_t t = Now();
  // A string_view need not end in a zero, hence the explicit lengths. The fraction is padded to
  // six digits: 12003400 prints as 12.003400.
  std::fprintf(stderr, "t=%llu.%06llu %.*s %.*s\n", static_cast<unsigned long long>(t / 1'000'000),
               static_cast<unsigned long long>(t % 1'000'000), static_cast<int>(event.size()), event.data(),
               static_cast<int>(detail.size()), detail.data());
}

void HostBase::SceneBegan(std::string_view scene) {
  for (Recorder* recorder : recorders_) recorder->SceneBegan(scene, Now());
}

void HostBase::SceneEnded(std::string_view scene) {
  ++sceneNumber_;
  for (Recorder* recorder : recorders_) recorder->SceneEnded(*display_, sceneNumber_, scene);
}

std::optional<std::uint64_t> HostBase::ScriptDueSoon(std::uint64_t now) const {
  // The end of the waits a script ends on counts too: a host may hand the mouse over then.
  const std::uint64_t due = std::min(script_.NextDue(), script_.EndsAt());
  if (due < now + 1'000'000) return due;
  return std::nullopt;
}

MouseState HostBase::ReadScript(std::uint64_t now) {
  return script_.Read(now, [this](const std::string& name) {
    for (Recorder* recorder : recorders_) recorder->ShotAsked(*display_, name);
  });
}

void HostBase::Finish() {
  // Each recorder writes even when another one fails; the first failure is reported.
  std::exception_ptr failure;
  const auto attempt = [&](auto&& write) {
    try {
      write();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  // Pending shots are asked for before any recorder finishes, so they are still part of what it
  // writes.
  attempt([&] {
    // Each name once: they all show the last screen.
    std::vector<std::string> names = script_.PendingShots();
    std::sort(names.begin(), names.end());
    // unique drops only neighbouring duplicates, so the names are sorted first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const auto& name : names)
      for (Recorder* recorder : recorders_) recorder->ShotAsked(*display_, name);
  });
  // Each recorder gets an attempt of its own, so a throw from one does not skip the next.
  for (Recorder* recorder : recorders_) attempt([&] { recorder->Finish(Now(), StartClockMicros()); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ri3
