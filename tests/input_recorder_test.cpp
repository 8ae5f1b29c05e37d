// --record: the mouse reads of a run as a script, and that script played back to the same reads.

#include "record/input_recorder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "record/input_script.hpp"

namespace ri3 {
namespace {

struct Read {
  std::uint64_t micros;
  MouseState state;
};

TEST(InputRecorder, OnlyChangesMakeLinesEachTheMillisecondsSinceTheLineBeforeAndTheState) {
  InputRecorder recorder;
  const std::vector<Read> reads = {
      {100, {0, 320, 240}},        // as a script's mouse starts: nothing to say
      {1'500'700, {0, 360, 205}},  // 1500.7 ms
      {1'500'800, {0, 360, 205}},
      {2'200'300, {1, 365, 205}},  // moved and pressed at one read
      {2'250'100, {1, 365, 205}},
      {2'250'900, {3, 365, 205}},                            // the right one as well
      {2'250'950, {3, 366, 205}},                            // within the same millisecond
      {2'300'000, {0, 365, 205}},                            // both let go
      {2'300'000 + 86'400'000'000ULL + 5'000, {4, 0, 479}},  // a day and 5 ms later
  };
  for (const auto& r : reads) recorder.Read(r.micros, r.state);
  EXPECT_EQ(
      recorder.Script("1.2.3", (8 * 3600 + 30 * 60 + 15) * 1'000'000ULL + 250'000, 9'876'543),
      "# ri3plus 1.2.3 recording, started at 08:30:15.250\n"
      "# each line: the milliseconds since the line before, X, Y and the buttons held (1 left, 2 right, "
      "4 middle)\n"
      "1500 360 205\n"
      "700 365 205 1\n"
      "50 365 205 3\n"
      "0 366 205 3\n"
      "50 365 205\n"
      "wait 86400000\n"
      "5 0 479 4\n"
      "# the run ended 9.876 s after its start\n");
}

TEST(InputRecorder, ThePlayedScriptGivesTheRecordedStatesAtTheSameReads) {
  // Reads 100 us apart, as the headless host makes them, with the states of a short run.
  std::vector<Read> reads;
  MouseState state{0, 320, 240};
  for (std::uint64_t t = 100; t <= 3'000'000; t += 100) {
    if (t == 400'000) state = {0, 10, 20};
    if (t == 1'000'050 - 50) state = {1, 10, 20};
    if (t == 1'050'000) state = {0, 11, 21};
    if (t == 2'000'000) state = {4, 639, 479};
    if (t == 2'500'000) state = {0, 639, 479};
    reads.push_back({t, state});
  }
  InputRecorder recorder;
  for (const auto& r : reads) recorder.Read(r.micros, r.state);
  ScriptedMouse played(ParseScript(recorder.Script("x", 0, 3'000'000)));
  int differing = 0;
  std::uint64_t lastDifference = 0;
  for (const auto& r : reads) {
    const MouseState got = played.Read(r.micros, [](const std::string&) {});
    if (got.buttons != r.state.buttons || got.x != r.state.x || got.y != r.state.y) {
      ++differing;
      lastDifference = r.micros;
    }
  }
  // A state takes effect at the first read in its millisecond: at most the reads before it in that
  // millisecond see it early.
  EXPECT_LE(differing, 6) << "last at " << lastDifference;
  EXPECT_TRUE(played.Finished());
}

TEST(InputRecorder, MovesWithNoButtonDownAreThinnedAndEveryPlaceAButtonSeesIsKept) {
  // A read a millisecond for two seconds, the pointer drifting left a pixel in 8 ms; the left button held
  // from 0.5 s to 0.7 s, the pointer meanwhile a pixel up or down at every read.
  std::vector<Read> reads;
  for (std::uint64_t ms = 1; ms <= 2000; ++ms) {
    const bool held = ms >= 500 && ms < 700;
    reads.push_back({ms * 1000,
                     {static_cast<std::int16_t>(held ? 1 : 0), static_cast<std::int16_t>(320 - ms / 8),
                      static_cast<std::int16_t>(held ? 200 + ms % 2 : 200)}});
  }
  InputRecorder recorder;
  for (const auto& r : reads) recorder.Read(r.micros, r.state);
  const auto lines = ParseScript(recorder.Script("x", 0, 2'000'000)).lines;
  int moves = 0;
  for (const auto& line : lines) moves += line.kind == ScriptLine::Kind::State;
  // Idle for 1.8 s: a move in 50 ms at most. Held: a move at every read.
  EXPECT_LE(moves, 1800 / 50 + 2 + 200);
  EXPECT_GE(moves, 200);
  // Played back read for read: every place while the button is held exactly (a read late at most, as a press
  // with a move is), the idle arrow at most 50 ms behind.
  ScriptedMouse played(MouseScript{lines, {}});
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const MouseState want = reads[i].state;
    const MouseState got = played.Read(reads[i].micros, [](const std::string&) {});
    const std::uint64_t ms = reads[i].micros / 1000;
    if (ms > 500 && ms < 700) {
      EXPECT_EQ(got.buttons, 1) << ms;
      EXPECT_TRUE(got.y == want.y || got.y == reads[i - 1].state.y) << ms;
      EXPECT_LE(std::abs(got.x - want.x), 1) << ms;
    } else if (ms > 701) {
      EXPECT_EQ(got.buttons, 0) << ms;
      EXPECT_EQ(got.y, 200) << ms;
      EXPECT_LE(std::abs(got.x - want.x), 50 / 8 + 1) << ms;
    }
  }
}

TEST(InputRecorder, TheStartClockIsReadBackOnlyFromARecordingsFirstLine) {
  struct Case {
    std::string script;
    std::optional<std::uint64_t> clock;
  };
  const Case cases[] = {
      {RecordingHeader("0.1.0", 0), 0},
      {RecordingHeader("0.1.0", 86'399'999'000), 86'399'999'000},
      {"# ri3plus 0.1.0 recording, started at 23:59:59.999\r\nwait 5\n", 86'399'999'000},
      {"# ri3plus 0.1.0 recording, started at 14:03:27.412\n",
       (14 * 3600 + 3 * 60 + 27) * 1'000'000ULL + 412'000},
      {"wait 5\n# ri3plus 0.1.0 recording, started at 14:03:27.412\n", std::nullopt},  // not the first line
      {"# a script of my own, started at 14:03:27.412\n", std::nullopt},
      {"# ri3plus 0.1.0 recording, started at 24:00:00.000\n", std::nullopt},
      {"# ri3plus 0.1.0 recording, started at 12:60:00.000\n", std::nullopt},
      {"# ri3plus 0.1.0 recording, started at 12:00:00.5\n", std::nullopt},
      {"# ri3plus 0.1.0 recording, started at 12:00:00.500 and more\n", std::nullopt},
      {"# ri3plus 0.1.0 recording, started at 1a:00:00.000\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordedStartClock(c.script), c.clock) << c.script;
  // The recording's own lines are a script the reader takes.
  InputRecorder recorder;
  recorder.Read(5'000, {2, 1, 2});
  const std::vector<ScriptLine> lines = ParseScript(recorder.Script("0.1.0", 0, 6'000)).lines;
  ASSERT_EQ(lines.size(), 1u);  // one state
  EXPECT_EQ(lines[0].kind, ScriptLine::Kind::State);
  EXPECT_EQ(lines[0].microseconds(), 5'000u);
  EXPECT_EQ(std::vector<int>({lines[0].x, lines[0].y, lines[0].buttons}), std::vector<int>({1, 2, 2}));
}

}  // namespace
}  // namespace ri3
