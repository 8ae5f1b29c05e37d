#include "host/headless_host.hpp"

#include "core/errors.hpp"

namespace ri3 {

std::int32_t HeadlessHost::ReadTimeOfDay() {
  now_ += kReadCostMicros;
  TakeTimedShots();
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(config_.clockSeconds) + now_ / 1'000'000) %
                                   86'400);
}

MouseState HeadlessHost::ReadMouse() {
  now_ += kReadCostMicros;
  TakeTimedShots();
  const MouseState state = scripted() ? ReadScript() : still_;
  const std::uint64_t idleSince = scripted() ? script_.finishedAt() : 0;
  if ((!scripted() || script_.Finished()) && now_ - idleSince >= kStarvedMicros) throw InputStarved{};
  return state;
}

}  // namespace ri3
