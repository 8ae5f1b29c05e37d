// Whole headless runs recorded: --record replays to the same run, --gif shows what the shots show.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/gif_reader.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scenes.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

std::string RunScript(const char* name) {
  return ReadFile(fs::path(RI3_SOURCE_DIR) / "tests/runs" / (std::string(name) + ".txt"));
}

// Trace lines as (milliseconds, "event detail").
std::vector<std::pair<long, std::string>> TraceLines(const std::string& err) {
  std::vector<std::pair<long, std::string>> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    long s = 0, us = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "t=%ld.%6ld %n", &s, &us, &used) == 2)
      lines.push_back({s * 1000 + us / 1000, line.substr(static_cast<std::size_t>(used))});
  }
  return lines;
}

std::string Grade(const std::string& err) {
  for (const auto& name : TraceEvents(err, "open"))
    if (name.size() == 7 && name.rfind("LV", 0) == 0) return name;
  return "";
}

TEST(Recording, AHeadlessRecordingReplaysToTheSameRunAtTheTimeOfDayItNames) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  CopyDataSet(data);
  fs::create_directories(tmp.path() / "first");
  const RunResult first =
      RunHeadless(data, RunScript("everything_changed"),
                  {"--clock", "08:30:15", "--record", "rec.txt", "--scene-shots", "--shots", "first"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string faceDat = ReadFile(data / "FACE.DAT");
  const std::string recording = ReadFile(tmp.path() / "rec.txt");
  EXPECT_EQ(recording.rfind("# ri3plus ", 0), 0u) << recording;
  EXPECT_NE(recording.find("started at 08:30:15.000\n"), std::string::npos);

  struct Replay {
    const char* what;
    std::vector<std::string> extra;
    const RunResult* like;  // the run whose ShadedFace picture it must show
  };
  fs::create_directories(tmp.path() / "noon");
  const RunResult noon = RunHeadless(data, RunScript("everything_changed"),
                                     {"--clock", "12:00:00", "--scene-shots", "--shots", "noon"});
  ASSERT_EQ(noon.exitCode, 0);
  const std::map<const RunResult*, fs::path> shotsOf = {{&first, "first"}, {&noon, "noon"}};
  const std::string shadedFace = SceneShot("ShadedFace");
  ASSERT_NE(ReadFile(tmp.path() / "first" / shadedFace), ReadFile(tmp.path() / "noon" / shadedFace))
      << "the two clocks must give two pictures for this test to tell them apart";
  const Replay replays[] = {{"the recording's own clock", {}, &first},
                            {"an explicit --clock wins", {"--clock", "12:00:00"}, &noon}};
  for (const auto& replay : replays) {
    fs::remove(data / "FACE.DAT");
    const fs::path shots = tmp.path() / "replay";
    fs::remove_all(shots);
    fs::create_directories(shots);
    std::vector<std::string> extra = replay.extra;
    for (const char* a : {"--scene-shots", "--shots"}) extra.push_back(a);
    extra.push_back(shots.string());
    const RunResult again = RunHeadless(data, recording, extra);
    EXPECT_EQ(again.exitCode, 0) << replay.what << ": " << again.err;
    EXPECT_EQ(ReadFile(data / "FACE.DAT"), faceDat) << replay.what;
    EXPECT_EQ(Grade(again.err), Grade(first.err)) << replay.what;
    EXPECT_FALSE(Grade(again.err).empty());
    EXPECT_EQ(TraceEvents(again.err, "begin"), TraceEvents(first.err, "begin")) << replay.what;
    EXPECT_EQ(TraceEvents(again.err, "end"), TraceEvents(first.err, "end")) << replay.what;
    // The shaded face's bands follow the time of day.
    const fs::path want = tmp.path() / shotsOf.at(replay.like) / shadedFace;
    ASSERT_TRUE(fs::exists(want));
    EXPECT_EQ(ReadFile(shots / shadedFace), ReadFile(want)) << replay.what;
  }
}

// The GIF's picture at a moment: the frame covering it, and the frames next to it when the moment is within
// a hundredth of a change (the GIF's frames start on whole hundredths).
struct Moment {
  double seconds;
  std::string shot;
};

bool SameButTheArrow(const GifCanvas& gif, const RgbImage& shot, std::string& why) {
  int minX = 640, minY = 480, maxX = -1, maxY = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 640 + x);
      if (gif[i] == shot.pixels[i]) continue;
      // Only the arrow may differ: the headless shots leave it out, the GIF shows it.
      if (gif[i] != 0x000000 && gif[i] != 0xFFFFFF) {
        why = "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
        return false;
      }
      minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    }
  if (maxX >= 0 && (maxX - minX >= 11 || maxY - minY >= 16)) {
    why = "black and white pixels beyond an arrow's size differ";
    return false;
  }
  return true;
}

TEST(Recording, TheGifOfAHeadlessRunShowsWhatTheShotsShowAndLastsAsLongAsTheRun) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  CopyDataSet(data);
  // Where the scenes are, from a plain run.
  const RunResult plain = RunHeadless(data, RunScript("untouched"));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto trace = TraceLines(plain.err);
  std::vector<Moment> moments;
  std::map<std::string, long> begins;
  for (const auto& [ms, what] : trace) {
    if (what.rfind("begin ", 0) == 0) begins[what.substr(6)] = ms;
    if (what.rfind("end ", 0) != 0) continue;
    const std::string scene = what.substr(4);
    const long from = begins[scene];
    if (ms - from < 300) continue;
    for (const int quarter : {1, 2, 3}) {
      const double at = (static_cast<double>(from) + static_cast<double>(ms - from) * quarter / 4) / 1000;
      moments.push_back({at, scene + "-" + std::to_string(quarter) + ".png"});
    }
  }
  ASSERT_GE(moments.size(), 15u);
  moments.push_back({(static_cast<double>(begins["StartupChecks"]) + 40) / 1000, "text-screen.png"});
  std::vector<std::string> extra{"--gif", "run.gif", "--shots", (tmp.path() / "shots").string()};
  fs::create_directories(tmp.path() / "shots");
  for (const auto& m : moments) {
    char arg[64];
    std::snprintf(arg, sizeof arg, "%.4f=%s", m.seconds, m.shot.c_str());
    extra.insert(extra.end(), {"--shot-at", arg});
  }
  const RunResult r = RunHeadless(data, RunScript("untouched"), extra);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TraceEvents(r.err, "begin"), TraceEvents(plain.err, "begin"));  // recording changes nothing

  std::vector<GifCanvas> canvases;
  std::vector<long long> starts;
  const auto gif = DecodeGif(ReadFile(tmp.path() / "run.gif"),
                             [&](std::size_t, long long at, const GifFrameInfo&, const GifCanvas& c) {
                               canvases.push_back(c);
                               starts.push_back(at);
                             });
  ASSERT_TRUE(gif.has_value());
  EXPECT_EQ(gif->width, 640);
  const long end = trace.back().first;  // the exit line
  EXPECT_LE(std::abs(gif->totalDelay * 10 - end), 10)
      << "GIF " << gif->totalDelay << " cs, run " << end << " ms";

  for (const auto& m : moments) {
    const auto shot = ReadPng(tmp.path() / "shots" / m.shot);
    ASSERT_TRUE(shot.has_value()) << m.shot;
    const double cs = m.seconds * 100;
    std::size_t i = 0;
    while (i + 1 < starts.size() && static_cast<double>(starts[i + 1]) <= cs) ++i;
    std::vector<std::size_t> candidates{i};
    if (i > 0 && cs - static_cast<double>(starts[i]) < 1) candidates.push_back(i - 1);
    if (i + 1 < starts.size() && static_cast<double>(starts[i + 1]) - cs < 1) candidates.push_back(i + 1);
    std::string why;
    bool matched = false;
    for (const std::size_t c : candidates) matched = matched || SameButTheArrow(canvases[c], *shot, why);
    EXPECT_TRUE(matched) << m.shot << " at " << m.seconds << " s: " << why;
  }

  // The shaded face: a fade out and a fade in of 64 steps of 30 ms, of which the first of each shows what
  // was already on show, then eight animation pictures of 40 ms.
  long from = begins["ShadedFace"], to = 0;
  for (const auto& [ms, what] : trace)
    if (what == "end ShadedFace") to = ms;
  std::map<int, int> delays;
  int inScene = 0;
  for (std::size_t f = 0; f < starts.size(); ++f)
    if (starts[f] * 10 >= from && starts[f] * 10 < to) {
      ++delays[gif->frames[f].delay];
      ++inScene;
    }
  EXPECT_EQ(delays[3], 63 + 63);
  EXPECT_EQ(delays[4], 8);
  EXPECT_LE(inScene, 63 + 63 + 8 + 1);  // and what the board left, when it changed as the scene began
}

TEST(Recording, BadRecordingOptionsAreRefusedBeforeTheRun) {
  TempDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--gif-scale", "0"}, {"--gif-scale", "9"}, {"--gif-scale", "2x"}, {"--record"}, {"--gif"}}) {
    const RunResult r = RunRi3(args, dir.path());
    EXPECT_EQ(r.exitCode, 64) << args[0];
    EXPECT_NE(r.err.find("ri3plus: "), std::string::npos);
  }
  const RunResult help = RunRi3({"--help"}, dir.path());
  for (const char* option : {"--record FILE", "--gif FILE", "--gif-scale N", "F9"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(Recording, AFailedWriteOfTheRecordingIsReportedAndTheRunStillEnds) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  CopyDataSet(data);
  const RunResult r = RunHeadless(data, RunScript("untouched"),
                                  {"--record", "no-such-folder/rec.txt", "--gif", "no-such-folder/run.gif"});
  EXPECT_EQ(r.exitCode, 2) << r.err;
  EXPECT_NE(r.err.find("rec.txt"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(data / "FACE.DAT"));
}

}  // namespace
}  // namespace ri3::test
