/*
 * Works out due times by comparing the times and states passed in with what the last picture,
 * mouse read and clock read left behind. MouseRest or ClockRest is asked before a poll, and the
 * read that follows is told to MouseRead or ClockRead; Published and Waited record pictures and
 * waits in the same way. Both rests end no later than NextFrameAt, so a picture that falls due is
 * not slept through. The two kinds of poll share waitedSincePoll_: Waited sets it, and a read of
 * either kind clears it.
 */
#include "host/pacing.hpp"

#include <algorithm>

namespace ri3 {

namespace {

bool operator!=(const MouseState& a, const MouseState& b) {
  return a.buttons != b.buttons || a.x != b.x || a.y != b.y;
}

}  // namespace

bool Pacing::CursorOn(TimePoint now) const {
  if (!blinking_) return false;
  // Whole periods since the start are counted, and the even ones show the cursor: 300 ms / 267 ms
  // gives 1, so it is off.
  return now < start_ || (now - start_) / kBlink % 2 == 0;
}

Pacing::TimePoint Pacing::NextBlink(TimePoint now) const {
  if (!blinking_) return kNever;
  if (now < start_) return start_ + kBlink;
  return start_ + ((now - start_) / kBlink + 1) * kBlink;
}

Pacing::TimePoint Pacing::NextFrameAt(TimePoint now, const Shown& showing) const {
  const TimePoint allowed = publishedOnce_ ? lastPublish_ + refresh_ : now;
  if (!publishedOnce_ || showing != published_) return std::max(allowed, now);
  if (!showing.graphics && blinking_) return std::max(NextBlink(now), allowed);
  return kNever;
}

void Pacing::Published(TimePoint now, const Shown& shown) {
  publishedOnce_ = true;
  published_ = shown;
  lastPublish_ = now;
}

void Pacing::Waited() {
  waitedSincePoll_ = true;
  quietSince_.reset();
}

bool Pacing::PublishInWait(TimePoint now, TimePoint deadline, const Shown& showing) const {
  return FrameDue(now, showing) && deadline - now >= kPublishRoom;
}

Pacing::TimePoint Pacing::WaitWake(TimePoint now, TimePoint deadline, const Shown& showing) const {
  const TimePoint frameAt = NextFrameAt(now, showing);
  // A frame due 0.5 ms before the deadline is passed over and the wait runs to its end; kNever
  // falls through to the deadline too.
  return frameAt < deadline - kPublishRoom ? std::max(frameAt, now) : deadline;
}

std::optional<Pacing::TimePoint> Pacing::MouseRest(TimePoint now, const MousePoll& poll,
                                                   const Shown& showing) {
  if (waitedSincePoll_ || poll.generation != lastMouseGeneration_ || !poll.nothingNew) {
    quietSince_.reset();
    return std::nullopt;
  }
  // Only polls that would otherwise rest use up the count: after a change four of them return at
  // once and the fifth rests.
  if (quickPolls_ > 0) {
    --quickPolls_;
    return std::nullopt;
  }
  if (!quietSince_) quietSince_ = now;
  TimePoint until;
  if (poll.scripted) {
    // Not past the script's next line: a replay keeps to the times it was recorded at.
    until = std::min(now + kScriptRest, poll.scriptDue);
  } else {
    until = now - *quietSince_ < kSettle ? now + kSettleRest : kNever;
    until = std::min(until, poll.releaseDue);
  }
  return std::min(until, NextFrameAt(now, showing));
}

void Pacing::MouseRead(const MouseState& state, std::uint64_t generation) {
  if (state != lastMouse_) {
    quickPolls_ = kQuickPolls;
    quietSince_.reset();
  }
  lastMouse_ = state;
  lastMouseGeneration_ = generation;
  waitedSincePoll_ = false;
}

std::optional<Pacing::TimePoint> Pacing::ClockRest(TimePoint now, const ClockPoll& poll,
                                                   const Shown& showing) const {
  if (waitedSincePoll_ || poll.second != lastSecond_ || poll.generation != lastClockGeneration_)
    return std::nullopt;
  return std::min(now + poll.untilNextSecond + kPastSecond, NextFrameAt(now, showing));
}

void Pacing::ClockRead(std::int32_t second, std::uint64_t generation) {
  lastSecond_ = second;
  lastClockGeneration_ = generation;
  waitedSincePoll_ = false;
}

}  // namespace ri3
