#include "host/window_hand_over.hpp"

#include <algorithm>
#include <utility>

namespace ri3 {

void WindowHandOver::HandOver(std::shared_ptr<Display>& frame, const Overlay& overlay, double copyMicros) {
  std::lock_guard lock(mutex_);
  costs_.copyMicros = copyMicros;
  handedOver_.swap(frame);
  frameWaiting_ = true;
  ++latest_.serial;
  latest_.overlay = overlay;
}

std::uint64_t WindowHandOver::AskForNow(bool present) {
  std::lock_guard lock(mutex_);
  presentNow_ = present;
  return latest_.serial;
}

void WindowHandOver::AwaitShown(std::uint64_t serial, bool present) {
  std::unique_lock lock(mutex_);
  windowDone_.wait(lock, [&] {
    // At least, not equal: if pictures 4 and 5 are handed over before a Take, only 5 is ever
    // reported, and that must also release a wait for 4.
    return (present ? presentedSerial_ : uploadedSerial_) >= serial || stop_ || connectionLost_;
  });
}

WindowHandOver::FrameCosts WindowHandOver::costs() {
  std::lock_guard lock(mutex_);
  return costs_;
}

namespace {

// Until `done` or `until`, which may be never; true when done.
template <typename Done>
bool SleepLocked(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                 WindowHandOver::Clock::time_point until, Done done) {
  // The largest time point gets an untimed wait, since a timed one may overflow when converting
  // it.
  if (until == WindowHandOver::Clock::time_point::max()) {
    wake.wait(lock, done);
    return true;
  }
  return wake.wait_until(lock, until, done);
}

}  // namespace

void WindowHandOver::SleepUntil(Clock::time_point until, bool wakeOnInput) {
  std::unique_lock lock(mutex_);
  // Read under the lock that the wait releases, so input arriving from here on is noticed and
  // earlier input does not end the sleep.
  const std::uint64_t serial = inputSerial_;
  SleepLocked(gameWake_, lock, until,
              [&] { return quit_.load() || (wakeOnInput && inputSerial_ != serial); });
}

bool WindowHandOver::SleepUntilQuit(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  return SleepLocked(gameWake_, lock, until, [&] { return quit_.load(); });
}

bool WindowHandOver::SleepUntilDismissed(Clock::time_point until, std::uint64_t seen) {
  std::unique_lock lock(mutex_);
  return SleepLocked(gameWake_, lock, until, [&] { return quit_.load() || dismissals_ != seen; });
}

std::uint64_t WindowHandOver::dismissals() {
  std::lock_guard lock(mutex_);
  return dismissals_;
}

void WindowHandOver::Stop() {
  {
    // The flag is atomic, yet set under the lock: otherwise the notification could fall between a
    // waiter's test and its sleep, and be lost.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  windowDone_.notify_all();
}

void WindowHandOver::Quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  gameWake_.notify_all();
}

void WindowHandOver::ConnectionLost() {
  {
    std::lock_guard lock(mutex_);
    // Set before quit_, which the game reads without the lock: once it sees the quit, the host's
    // destructor must also see the lost connection, or it would join a parked thread.
    connectionLost_ = true;
    quit_ = true;
  }
  gameWake_.notify_all();
  windowDone_.notify_all();
}

void WindowHandOver::Dismiss() {
  {
    std::lock_guard lock(mutex_);
    ++dismissals_;
  }
  gameWake_.notify_all();
}

void WindowHandOver::Input(bool press) {
  {
    std::lock_guard lock(mutex_);
    if (press) ++dismissals_;
    ++inputSerial_;
  }
  gameWake_.notify_all();
}

bool WindowHandOver::Take(std::shared_ptr<Display>& frame, Latest& latest) {
  std::lock_guard lock(mutex_);
  const bool taken = std::exchange(frameWaiting_, false);
  if (taken) frame.swap(handedOver_);
  latest = latest_;
  return taken;
}

bool WindowHandOver::TakePresentNow() {
  std::lock_guard lock(mutex_);
  return std::exchange(presentNow_, false);
}

void WindowHandOver::Uploaded(std::uint64_t serial, double micros) {
  {
    std::lock_guard lock(mutex_);
    uploadedSerial_ = serial;
    costs_.uploadMicros = micros;
  }
  windowDone_.notify_all();
}

void WindowHandOver::Presented(std::uint64_t serial) {
  {
    std::lock_guard lock(mutex_);
    presentedSerial_ = serial;
  }
  windowDone_.notify_all();
}

}  // namespace ri3
