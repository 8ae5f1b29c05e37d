/*
 * Queues changes of the held buttons and lets reads take them in order. Each entry holds the full
 * button state after its change, so a new event builds on the newest entry and a read simply takes
 * over the oldest. Stale entries are applied first, all in the same read.
 */
#include "host/button_queue.hpp"

namespace ri3 {

void ButtonQueue::Change(std::int16_t bit, bool down, Clock::time_point at) {
  const std::int16_t before = changes_.empty() ? buttons_ : changes_.back().buttons;
  Set(static_cast<std::int16_t>(down ? before | bit : before & ~bit), at);
}

void ButtonQueue::Set(std::int16_t held, Clock::time_point at) {
  const std::int16_t before = changes_.empty() ? buttons_ : changes_.back().buttons;
  if (held != before && changes_.size() < kMostWaiting) changes_.push_back({held, at});
}

std::int16_t ButtonQueue::Read(Clock::time_point now) {
  while (!changes_.empty() && now - changes_.front().at > kStaleChange) {
    buttons_ = changes_.front().buttons;
    changes_.pop_front();
  }
  if (!changes_.empty()) {
    const std::int16_t next = changes_.front().buttons;
    const bool releases = (buttons_ & ~next) != 0;
    // Only a change that lets a button go must wait: a press taken at 0 ms and released at 5 ms is
    // reported as held until a read at 40 ms or later.
    if (!releases || now >= lastTaken_ + kMinimumHold) {
      buttons_ = next;
      changes_.pop_front();
      lastTaken_ = now;
    }
  }
  return buttons_;
}

bool ButtonQueue::HeldBack(Clock::time_point now) const {
  if (changes_.empty()) return false;
  const bool releases = (buttons_ & ~changes_.front().buttons) != 0;
  return releases && now < lastTaken_ + kMinimumHold;
}

}  // namespace ri3
