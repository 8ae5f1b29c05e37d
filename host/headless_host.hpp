#pragma once
// The headless host: no window, a virtual clock, the mouse from a script. Runs are deterministic.

#include <functional>

#include "host/host_base.hpp"

namespace ri3 {

class HeadlessHost : public HostBase {
 public:
  // Every mouse or clock read advances the virtual clock by this much.
  static constexpr std::uint64_t kReadCostMicros = 100;
  // With no script left, this much program time of mouse reads ends the run (it would wait for ever).
  static constexpr std::uint64_t kStarvedMicros = 60'000'000;

  // What a host for tests changes: where the mouse comes from when no script plays it (empty: the pointer
  // rests in the middle, no button held), and how much program time of reads with nothing left to play ends
  // the run (0: never).
  struct Seams {
    std::function<MouseState()> mouse;
    std::uint64_t starvedMicros = kStarvedMicros;
  };

  explicit HeadlessHost(HostConfig config) : HeadlessHost(std::move(config), Seams{}) {}
  HeadlessHost(HostConfig config, Seams seams) : HostBase(std::move(config)), seams_(std::move(seams)) {}

  std::int32_t ReadTimeOfDay() override;
  void Wait(std::uint32_t microseconds) override;
  MouseState ReadMouse() override;
  std::uint64_t Now() const override { return now_; }
  std::uint64_t StartClockMicros() const override;
  void Finish() override;

 private:
  Seams seams_;
  std::uint64_t now_ = 0;
  MouseState still_{0, 320, 240};
};

}  // namespace ri3
