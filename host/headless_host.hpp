#pragma once
// The headless host: no window, a virtual clock, the mouse from a script. Runs are deterministic.

#include "host/host_common.hpp"

namespace ri3 {

class HeadlessHost final : public HostBase {
 public:
  // Every mouse or clock read advances the virtual clock by this much.
  static constexpr std::uint64_t kReadCostMicros = 100;
  // With no script left, this much program time of mouse reads ends the run (it would wait for ever).
  static constexpr std::uint64_t kStarvedMicros = 60'000'000;

  explicit HeadlessHost(HostConfig config) : HostBase(std::move(config)) {}

  std::int32_t ReadTimeOfDay() override;
  void Wait(std::uint32_t microseconds) override;
  MouseState ReadMouse() override;
  std::uint64_t Now() const override { return now_; }
  std::uint64_t StartClockMicros() const override;

 private:
  std::uint64_t now_ = 0;
  MouseState still_{0, 320, 240};
};

}  // namespace ri3
