#pragma once
// The headless host: no window, a virtual clock, the mouse from a script. Runs are deterministic.

#include <functional>

#include "host/host_base.hpp"

namespace ri3 {

class HeadlessHost : public HostBase {
 public:
  // With no script left, this much program time of mouse reads ends the run (it would wait for ever).
  static constexpr std::uint64_t kStarvedMicros = 60'000'000;
  // This many reads of one kind in a row, each giving what the one before gave with nothing else asked or
  // drawn in between, are a loop that only polls (the game's loops waiting for a button or a second do; a
  // board's few hot-spot reads after a press never come near).
  static constexpr int kPollLoopReads = 64;

  // What a host for tests changes: where the mouse comes from when no script plays it (empty: the pointer
  // rests in the middle, no button held), how much program time of reads with nothing left to play ends
  // the run (0: never), and whether a loop that only polls goes straight to the next read that can see
  // something new (false: every read is made, 100 us apart).
  struct Seams {
    std::function<MouseState()> mouse;
    std::uint64_t starvedMicros = kStarvedMicros;
    bool skipIdlePolls = true;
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
  enum class PollKind { None, Mouse, Clock };
  // The last read and what the game could tell from it.
  struct Poll {
    PollKind kind = PollKind::None;
    MouseState mouse{};
    std::int32_t second = -1;
    std::uint64_t generation = 0;
    int cursorCount = 0;
  };

  // In a loop that only polls, moves the clock on by whole reads to just before the first read that can
  // give something new (a script line, a timed shot, the next second, the end of a starved run): every read
  // left out would have given the same answer and changed nothing, so the run is the one it would be
  // read by read.
  void SkipIdleReads(PollKind kind);
  // The program time of the first read that can differ from the last one, or the largest value.
  std::uint64_t NextChange(PollKind kind) const;
  void NotePoll(Poll poll);

  Seams seams_;
  std::uint64_t now_ = 0;
  MouseState still_{0, 320, 240};
  Poll lastPoll_;
  int samePolls_ = 0;
};

}  // namespace ri3
