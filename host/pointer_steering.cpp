#include "host/pointer_steering.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ri3 {

namespace {

using Seconds = std::chrono::duration<double>;

constexpr double kSign[] = {-1, 1, -1, 1};  // left, right, up, down
constexpr bool kAcross[] = {true, true, false, false};

}  // namespace

double PointerSteering::Glided(Clock::time_point since, Clock::time_point at, bool fine) {
  const double u = Seconds(at - since - kHoldDelay).count();
  if (u <= 0) return 0;
  if (fine) return kFineGlide * u;
  const double ramp = Seconds(kGlideRamp).count();
  const double rising = std::min(u, ramp);
  return kGlideStart * rising + (kGlideTop - kGlideStart) * rising * rising / (2 * ramp) +
         kGlideTop * std::max(0.0, u - ramp);
}

void PointerSteering::Glide(Clock::time_point now, bool fine) {
  const bool wasFine = std::exchange(fine_, fine);
  if (!last_ || now <= *last_) {
    last_ = std::max(now, last_.value_or(now));
    Restart(wasFine);
    return;
  }
  const Clock::time_point from = *last_;
  for (std::size_t d = 0; d < held_.size(); ++d) {
    const auto& since = held_[d].since;
    if (!since) continue;
    const double moved = Glided(*since, now, wasFine) - Glided(*since, std::max(from, *since), wasFine);
    (kAcross[d] ? x_ : y_) += kSign[d] * moved;
  }
  const double tilt = std::hypot(stickX_, stickY_);
  if (tilt > kDeadZone) {
    const double past = std::min(1.0, (std::min(tilt, 1.0) - kDeadZone) / (1 - kDeadZone));
    const double speed = kStickTop * past * past * Seconds(now - from).count();
    x_ += speed * stickX_ / tilt;
    y_ += speed * stickY_ / tilt;
  }
  last_ = now;
  Clamp();
  Restart(wasFine);
}

void PointerSteering::Restart(bool wasFine) {
  // The fine modifier taken or let go mid-glide: the glide goes on at once, from its slowest speed, so that
  // letting go of it never throws the pointer on at the speed a long hold has reached.
  if (wasFine == fine_ || !last_) return;
  for (Held& held : held_)
    if (held.since && *held.since + kHoldDelay < *last_) held.since = *last_ - kHoldDelay;
}

void PointerSteering::Clamp() {
  x_ = std::clamp(x_, 0.0, static_cast<double>(kScreenWidth - 1));
  y_ = std::clamp(y_, 0.0, static_cast<double>(kScreenHeight - 1));
}

void PointerSteering::MoveTo(ScreenPoint at) {
  x_ = at.x;
  y_ = at.y;
  Clamp();
}

void PointerSteering::Press(Direction direction, Source source, bool fine, Clock::time_point at) {
  Glide(at, fine);
  Held& held = held_[static_cast<std::size_t>(direction)];
  held.by[static_cast<std::size_t>(source)] = true;
  if (held.since) return;  // held already (by the other source): it glides on as it did
  held.since = at;
  const auto d = static_cast<std::size_t>(direction);
  (kAcross[d] ? x_ : y_) += kSign[d] * (fine ? kFineStep : kStep);
  Clamp();
}

void PointerSteering::Release(Direction direction, Source source, Clock::time_point at) {
  Glide(at, fine_);
  Let(held_[static_cast<std::size_t>(direction)], source);
}

void PointerSteering::Let(Held& held, Source source) {
  held.by[static_cast<std::size_t>(source)] = false;
  if (!held.by[0] && !held.by[1]) held.since.reset();
}

void PointerSteering::Stick(double x, double y, Clock::time_point at) {
  Glide(at, fine_);
  stickX_ = std::clamp(x, -1.0, 1.0);
  stickY_ = std::clamp(y, -1.0, 1.0);
}

void PointerSteering::ReleaseAll(Source source, Clock::time_point at) {
  Glide(at, fine_);
  for (Held& held : held_) Let(held, source);
  if (source == Source::kPad) stickX_ = stickY_ = 0;
}

ScreenPoint PointerSteering::Advance(Clock::time_point now, bool fine) {
  Glide(now, fine);
  return at();
}

ScreenPoint PointerSteering::at() const {
  // A glide asked for in many short stretches adds up to what one long one gives, less rounding.
  constexpr double kRounding = 1e-6;
  return {static_cast<std::int16_t>(std::floor(x_ + kRounding)),
          static_cast<std::int16_t>(std::floor(y_ + kRounding))};
}

bool PointerSteering::gliding() const {
  return std::hypot(stickX_, stickY_) > kDeadZone ||
         std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.since.has_value(); });
}

}  // namespace ri3
