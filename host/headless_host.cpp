#include "host/headless_host.hpp"

#include "core/errors.hpp"

namespace ri3 {

std::uint64_t HeadlessHost::StartClockMicros() const {
  return static_cast<std::uint64_t>(config_.clockSeconds) * 1'000'000 + config_.clockFractionMicros;
}

void HeadlessHost::Finish() {
  NoteShown(now_);  // the last picture lasts to the end
  HostBase::Finish();
}

void HeadlessHost::Wait(std::uint32_t microseconds) {
  NoteShown(now_);  // what was drawn since the last call shows for the whole wait
  now_ += microseconds;
  NoteTime();
}

std::int32_t HeadlessHost::ReadTimeOfDay() {
  NoteShown(now_);
  now_ += kReadCostMicros;
  NoteTime();
  return static_cast<std::int32_t>((StartClockMicros() + now_) / 1'000'000 % 86'400);
}

MouseState HeadlessHost::ReadMouse() {
  NoteShown(now_);
  now_ += kReadCostMicros;
  NoteTime();
  const MouseState state = scripted() ? ReadScript() : seams_.mouse ? seams_.mouse() : still_;
  NoteMouseRead(state);
  NoteShown(now_);  // the arrow follows the mouse
  const std::uint64_t idleSince = scripted() ? script_.finishedAt() : 0;
  if (seams_.starvedMicros > 0 && (!scripted() || script_.Finished()) &&
      now_ - idleSince >= seams_.starvedMicros)
    throw InputStarved{};
  return state;
}

}  // namespace ri3
