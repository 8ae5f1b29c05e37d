// The headless host's loops that only poll: a long scripted wait goes straight to the read that sees the
// next line, and the run is the one it is read by read, 100 us apart.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/sequence.hpp"
#include "core/errors.hpp"
#include "core/game.hpp"
#include "host/headless_host.hpp"
#include "record/animation_recorder.hpp"
#include "record/input_recorder.hpp"
#include "record/input_script.hpp"
#include "record/shot_recorder.hpp"
#include "screen/screen_picture.hpp"
#include "tests/support/run_game.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// The headless host with its trace kept, each line with its program time, and its mouse reads counted.
class CountingHost : public HeadlessHost {
 public:
  CountingHost(HostConfig config, bool skip)
      : HeadlessHost(std::move(config), Seams{{}, kStarvedMicros, skip}) {}
  void Trace(std::string_view event, std::string_view detail) override {
    char time[32];
    std::snprintf(time, sizeof time, "%llu ", static_cast<unsigned long long>(Now()));
    trace.push_back({Now(), std::string(time) + std::string(event) + " " + std::string(detail)});
  }
  MouseState ReadMouse() override {
    ++reads;
    return HeadlessHost::ReadMouse();
  }
  std::vector<std::pair<std::uint64_t, std::string>> trace;
  std::uint64_t reads = 0;
};

// Every picture shown, as an animation is given it: its program time and a digest of what it shows, the arrow
// drawn in; a picture the same as the one before it is no new picture. What an animation is made of, at a
// fraction of the cost of making one.
class ShownPictures : public Recorder {
 public:
  bool WantsPictures() const override { return true; }
  void Shown(const Display& display, bool arrow, int x, int y, std::uint64_t micros) override {
    ComposePicture(display, arrow, x, y, picture_);
    const std::string_view pixels(reinterpret_cast<const char*>(picture_.pixels.data()),
                                  picture_.pixels.size());
    const std::string_view palette(reinterpret_cast<const char*>(picture_.palette.data()),
                                   picture_.palette.size() * sizeof picture_.palette[0]);
    const std::hash<std::string_view> hash;
    const std::size_t digest = hash(pixels) * 31 + hash(palette);
    if (!shown.empty() && digest == last_) return;
    last_ = digest;
    shown.push_back({micros, digest});
  }
  std::vector<std::pair<std::uint64_t, std::size_t>> shown;

 private:
  ScreenPicture picture_;
  std::size_t last_ = 0;
};

struct Outcome {
  int exitCode = -1;
  std::vector<std::pair<std::uint64_t, std::string>> trace;
  std::uint64_t reads = 0, end = 0;
  std::string faceDat, shots, recording, gif;
  std::vector<std::pair<std::uint64_t, std::size_t>> pictures;
};

enum class Gif { kMade, kNot };

// One whole run in this process on a fresh copy of the data set, as the entry makes it, with timed shots,
// a recording, the pictures shown and, when asked, a GIF.
Outcome Play(const std::string& script, bool skip, const std::vector<std::uint64_t>& shotTimes = {},
             Gif made = Gif::kNot) {
  test::TempDir tmp;
  const fs::path data = tmp.path() / "data";
  test::CopyDataSet(data);
  HostConfig config;
  config.script = ParseScript(script);
  ShotSettings shots{tmp.path(), false, {}};
  for (std::size_t i = 0; i < shotTimes.size(); ++i)
    shots.timed.push_back({"", shotTimes[i], "at" + std::to_string(i) + ".png"});
  ShotRecorder shooter(shots);
  InputRecording recording(tmp.path() / "rec.txt", "test");
  AnimationRecorder gif(1, AnimationRecorder::Ending::kThrow);
  if (made == Gif::kMade) gif.Start(tmp.path() / "run.gif", 0);
  ShownPictures pictures;
  CountingHost host(std::move(config), skip);
  for (Recorder* recorder : std::initializer_list<Recorder*>{&shooter, &recording, &gif, &pictures})
    host.Observe(*recorder);
  auto game = std::make_unique<Game>();
  game->host = &host;
  game->folders = {data, data};
  host.AttachDisplay(game->display);
  Outcome o;
  try {
    RunGame(*game);
    o.exitCode = kExitNormal;
  } catch (const RunEnd& e) {
    o.exitCode = e.exitCode();
  }
  host.Finish();
  o.trace = host.trace;
  o.reads = host.reads;
  o.end = host.Now();
  o.faceDat = test::ReadFile(data / "FACE.DAT");
  for (std::size_t i = 0; i < shotTimes.size(); ++i)
    o.shots += test::ReadFile(tmp.path() / ("at" + std::to_string(i) + ".png"));
  o.recording = test::ReadFile(tmp.path() / "rec.txt");
  if (made == Gif::kMade) o.gif = test::ReadFile(tmp.path() / "run.gif");
  o.pictures = std::move(pictures.shown);
  return o;
}

std::string RunScript(const char* name) {
  return test::ReadFile(fs::path(RI3_SOURCE_DIR) / "tests/runs" / (std::string(name) + ".txt"));
}

TEST(IdlePolls, ARunThatSkipsIdleReadsIsTheRunReadByRead) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::uint64_t> shots;  // --shot-at times, some inside long waits
    Gif gif = Gif::kNot;               // the pictures shown are compared in every case, the GIF in these
  };
  const Case cases[] = {
      {"the widest face", RunScript("widest"), {}},
      {"every board changed", RunScript("everything_changed"), {2'345'678}},
      {"long waits between the clicks, shots inside them",
       "wait 25000\nclick 380 315\nwait 12345\nclick 430 287\nwait 7001\nshot w.png\nclick 430 287\n"
       "wait 333\nclick 430 287\nwait 30000\nclick 430 287\nclick 430 287\nwait 4000\nclick 320 240\n",
       {20'000'050, 30'000'000, 37'000'000}},
      {"a press held for seconds, then let go",
       "wait 3000\nmove 380 315\npress left\nwait 5000\nrelease\nclick 430 287\n",
       {4'000'000},
       Gif::kMade},
      {"the script ends: the game waits until the run is starved", "wait 5000\nclick 380 315\n", {}},
      {"no script line at all", "", {50'000'000}},
  };
  for (const Case& c : cases) {
    const Outcome stepped = Play(c.script, false, c.shots, c.gif);
    const Outcome skipped = Play(c.script, true, c.shots, c.gif);
    EXPECT_EQ(skipped.exitCode, stepped.exitCode) << c.what;
    EXPECT_EQ(skipped.end, stepped.end) << c.what;
    EXPECT_EQ(skipped.trace, stepped.trace) << c.what;
    EXPECT_EQ(skipped.faceDat, stepped.faceDat) << c.what;
    EXPECT_EQ(skipped.shots, stepped.shots) << c.what;
    EXPECT_EQ(skipped.recording, stepped.recording) << c.what;
    EXPECT_EQ(skipped.pictures, stepped.pictures) << c.what;
    EXPECT_FALSE(stepped.pictures.empty()) << c.what;
    EXPECT_EQ(skipped.gif, stepped.gif) << c.what;
    EXPECT_LE(skipped.reads, stepped.reads) << c.what;
    EXPECT_FALSE(stepped.trace.empty()) << c.what;
  }
}

TEST(IdlePolls, ADayLongWaitCostsNoMoreReadsThanAMinuteAndShiftsTheRestOfTheRunByADay) {
  constexpr std::uint64_t kDay = 86'400'000'000;
  constexpr std::uint64_t kMinute = 60'000'000;
  const Outcome minute = Play("wait 60000\n" + RunScript("widest"), true);
  const Outcome day = Play("wait 86400000\nwait 60000\n" + RunScript("widest"), true);
  ASSERT_EQ(minute.exitCode, kExitNormal);
  EXPECT_EQ(day.exitCode, kExitNormal);
  EXPECT_EQ(day.faceDat, minute.faceDat);
  // A whole day later the time of day is the same: what the run does after the wait is the same, a day later.
  ASSERT_EQ(day.trace.size(), minute.trace.size());
  for (std::size_t i = 0; i < minute.trace.size(); ++i) {
    const auto [t, line] = minute.trace[i];
    const std::uint64_t want = t >= kMinute ? t + kDay : t;
    EXPECT_EQ(day.trace[i].first, want) << line;
    EXPECT_EQ(day.trace[i].second.substr(day.trace[i].second.find(' ')), line.substr(line.find(' ')));
  }
  EXPECT_EQ(day.end, minute.end + kDay);
  // Read by read, a day is 864 million reads.
  EXPECT_LT(day.reads, minute.reads + 10'000);
}

}  // namespace
}  // namespace ri3
