#include "host/headless_host.hpp"

#include <algorithm>
#include <limits>

#include "core/display.hpp"
#include "core/errors.hpp"

namespace ri3 {

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::uint64_t HeadlessHost::StartClockMicros() const {
  return static_cast<std::uint64_t>(config_.clockSeconds) * 1'000'000 + config_.clockFractionMicros;
}

void HeadlessHost::Finish() {
  NoteShown(now_);  // the last picture lasts to the end
  HostBase::Finish();
}

void HeadlessHost::Wait(std::uint32_t microseconds) {
  CheckStop();
  NoteShown(now_);  // what was drawn since the last call shows for the whole wait
  now_ += microseconds;
  NoteTime();
  samePolls_ = 0;
  lastPoll_.kind = PollKind::None;
}

std::int32_t HeadlessHost::ReadTimeOfDay() {
  CheckStop();
  SkipIdleReads(PollKind::Clock);
  NoteShown(now_);
  now_ += kReadCostMicros;
  NoteTime();
  const auto second = static_cast<std::int32_t>((StartClockMicros() + now_) / 1'000'000 % 86'400);
  Poll poll;
  poll.kind = PollKind::Clock;
  poll.second = second;
  NotePoll(poll);
  return second;
}

MouseState HeadlessHost::ReadMouse() {
  CheckStop();
  SkipIdleReads(PollKind::Mouse);
  NoteShown(now_);
  now_ += kReadCostMicros;
  NoteTime();
  const MouseState state = scripted() ? ReadScript(now_) : seams_.mouse ? seams_.mouse() : still_;
  NoteMouseRead(state);
  NoteShown(now_);  // the arrow follows the mouse
  const std::uint64_t idleSince = scripted() ? script_.finishedAt() : 0;
  if (seams_.starvedMicros > 0 && (!scripted() || script_.Finished()) &&
      now_ - idleSince >= seams_.starvedMicros)
    throw InputStarved(scripted());
  Poll poll;
  poll.kind = PollKind::Mouse;
  poll.mouse = state;
  NotePoll(poll);
  return state;
}

void HeadlessHost::NotePoll(Poll poll) {
  poll.generation = display_ ? display_->generation() : 0;
  poll.cursorCount = cursorCount_;
  const Poll& last = lastPoll_;
  const bool same = poll.kind == last.kind && poll.generation == last.generation &&
                    poll.cursorCount == last.cursorCount && poll.second == last.second &&
                    poll.mouse.buttons == last.mouse.buttons && poll.mouse.x == last.mouse.x &&
                    poll.mouse.y == last.mouse.y;
  samePolls_ = same ? samePolls_ + 1 : 0;
  lastPoll_ = poll;
}

std::uint64_t HeadlessHost::NextChange(PollKind kind) const {
  std::uint64_t next = NextTimeWanted();
  if (kind == PollKind::Clock) {
    const std::uint64_t clock = StartClockMicros() + now_;
    return std::min(next, (clock / 1'000'000 + 1) * 1'000'000 - StartClockMicros());
  }
  if (scripted()) next = std::min(next, script_.NextDue());
  if (seams_.starvedMicros > 0 && (!scripted() || script_.Finished()))
    next = std::min(next, (scripted() ? script_.finishedAt() : 0) + seams_.starvedMicros);
  return next;
}

void HeadlessHost::SkipIdleReads(PollKind kind) {
  // A test's own mouse may answer each read differently; the script and the resting pointer never do.
  if (!seams_.skipIdlePolls || samePolls_ < kPollLoopReads || kind != lastPoll_.kind ||
      (kind == PollKind::Mouse && !scripted() && seams_.mouse))
    return;
  // Anything drawn or shown or hidden since the last read ends the loop.
  if ((display_ ? display_->generation() : 0) != lastPoll_.generation ||
      cursorCount_ != lastPoll_.cursorCount)
    return;
  const std::uint64_t next = NextChange(kind);
  if (next == kNever || next <= now_ + 2 * kReadCostMicros) return;
  // Reads fall at now_ + k * kReadCostMicros; the first at or after `next` is the one to make next.
  const std::uint64_t reads = (next - now_ + kReadCostMicros - 1) / kReadCostMicros;
  now_ += (reads - 1) * kReadCostMicros;
}

}  // namespace ri3
