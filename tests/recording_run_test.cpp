// Whole headless runs recorded: --record replays to the same run, --gif and --animation show what the
// shots show.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shared/child_process.hpp"
#include "tests/support/gif_reader.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scenes.hpp"
#include "tests/support/viewer_frames.hpp"
#include "tests/support/webp_reader.hpp"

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

// Whether an animation's picture is the shot's: the same but for the arrow, which the headless shots leave
// out.
bool SameButTheArrow(const GifCanvas& gif, const RgbImage& shot, std::string& why) {
  int minX = 640, minY = 480, maxX = -1, maxY = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 640 + x);
      if (gif[i] == shot.pixels[i]) continue;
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

// An animation as decoded: each frame's picture, the hundredth it starts at, its delay.
struct Played {
  std::vector<GifCanvas> canvases;
  std::vector<long long> starts, delays;
  long long total = 0;
  int width = 0;
  int loops = -1;
};

Played PlayGif(const std::string& bytes) {
  Played p;
  const auto gif =
      DecodeGif(bytes, [&](std::size_t, long long at, const GifFrameInfo& f, const GifCanvas& c) {
        p.canvases.push_back(c);
        p.starts.push_back(at);
        p.delays.push_back(f.delay);
      });
  EXPECT_TRUE(gif.has_value()) << "giflib cannot read the GIF";
  if (gif) p.total = gif->totalDelay, p.width = gif->width, p.loops = gif->loops;
  return p;
}

Played PlayWebp(const std::string& bytes) {
  Played p;
  const auto webp =
      DecodeWebp(bytes, [&](std::size_t, long long at, const WebpFrameInfo& f, const GifCanvas& c) {
        EXPECT_EQ(f.durationMs % 10, 0);
        p.canvases.push_back(c);
        p.starts.push_back(at / 10);
        p.delays.push_back(f.durationMs / 10);
      });
  EXPECT_TRUE(webp.has_value()) << "libwebp cannot read the WebP";
  if (webp) p.total = webp->totalMs / 10, p.width = webp->width, p.loops = webp->loops;
  return p;
}

// At each moment an animation shows a picture the run showed within two hundredths of it: a picture shown for
// less than two gives way to the next, and each frame starts on the hundredth nearest its picture's time.
// So the run is shot at the moment and at the hundredths round it, and the frame covering the moment must be
// one of those shots.
TEST(Recording, TheAnimationsOfAHeadlessRunShowWhatTheShotsShowAndEndOnTheFarewell) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  CopyDataSet(data);
  // Where the scenes are, from a plain run.
  const RunResult plain = RunHeadless(data, RunScript("untouched"));
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto trace = TraceLines(plain.err);
  std::vector<double> moments;
  std::map<std::string, long> begins;
  for (const auto& [ms, what] : trace) {
    if (what.rfind("begin ", 0) == 0) begins[what.substr(6)] = ms;
    if (what.rfind("end ", 0) != 0) continue;
    const long from = begins[what.substr(4)];
    if (ms - from < 300) continue;
    for (const int quarter : {1, 2, 3})
      moments.push_back((static_cast<double>(from) + static_cast<double>(ms - from) * quarter / 4) / 1000);
  }
  ASSERT_GE(moments.size(), 15u);
  moments.push_back((static_cast<double>(begins["StartupChecks"]) + 40) / 1000);  // the text screen
  const fs::path shots = tmp.path() / "shots";
  fs::create_directories(shots);
  std::vector<std::string> extra{"--gif",   "run.gif",      "--animation",  "run.webp",
                                 "--shots", shots.string(), "--scene-shots"};
  auto shotName = [](std::size_t moment, int offset) {
    return "m" + std::to_string(moment) + "_" + std::to_string(offset + 2) + ".png";
  };
  for (std::size_t m = 0; m < moments.size(); ++m)
    for (int offset = -2; offset <= 2; ++offset) {
      char arg[64];
      std::snprintf(arg, sizeof arg, "%.4f=%s", moments[m] + offset / 100.0, shotName(m, offset).c_str());
      extra.insert(extra.end(), {"--shot-at", arg});
    }
  const RunResult r = RunHeadless(data, RunScript("untouched"), extra);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TraceEvents(r.err, "begin"), TraceEvents(plain.err, "begin"));  // recording changes nothing
  const long end = trace.back().first;                                      // the exit line, in ms

  // The farewell: the run's last picture, as the last scene's shot has it.
  std::optional<RgbImage> farewell;
  for (const auto& entry : fs::directory_iterator(shots))
    if (entry.path().filename().string().find("-Farewell.png") != std::string::npos)
      farewell = ReadPng(entry.path());
  ASSERT_TRUE(farewell.has_value());

  const Played gif = PlayGif(ReadFile(tmp.path() / "run.gif"));
  const Played webp = PlayWebp(ReadFile(tmp.path() / "run.webp"));
  for (const auto* played : {&gif, &webp}) {
    const Played& p = *played;
    SCOPED_TRACE(played == &gif ? "GIF" : "WebP");
    ASSERT_FALSE(p.canvases.empty());
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.loops, 0) << "played for ever";
    // The run's length, then the farewell held for three seconds.
    EXPECT_LE(std::abs((p.total - 300) * 10 - end), 10) << p.total << " cs, run " << end << " ms";
    EXPECT_GE(p.delays.back(), 300);
    std::string why;
    EXPECT_TRUE(SameButTheArrow(p.canvases.back(), *farewell, why))
        << "the last frame is not the farewell: " << why;
    EXPECT_GE(*std::min_element(p.delays.begin(), p.delays.end()), 2) << "a delay browsers would play as ten";

    for (std::size_t m = 0; m < moments.size(); ++m) {
      const double cs = moments[m] * 100;
      std::size_t i = 0;
      while (i + 1 < p.starts.size() && static_cast<double>(p.starts[i + 1]) <= cs) ++i;
      bool matched = false;
      std::string whyNot;
      for (int offset = -2; offset <= 2 && !matched; ++offset) {
        const auto shot = ReadPng(shots / shotName(m, offset));
        ASSERT_TRUE(shot.has_value()) << shotName(m, offset);
        matched = SameButTheArrow(p.canvases[i], *shot, whyNot);
      }
      EXPECT_TRUE(matched) << "at " << moments[m] << " s: " << whyNot;
    }
  }
  // The same frames at the same times, in the same colours.
  EXPECT_EQ(webp.starts, gif.starts);
  EXPECT_EQ(webp.delays, gif.delays);
  EXPECT_TRUE(webp.canvases == gif.canvases);
  // The GIF as an outside player builds it up, each frame over those before it as its disposal says: every
  // frame at its time, and every picture the one the shots were checked against.
  std::string why;
  const auto viewed = FramesAsFfmpegPlaysThem(tmp.path() / "run.gif", why);
  ASSERT_TRUE(viewed.has_value()) << why;
  ASSERT_EQ(viewed->size(), gif.canvases.size());
  std::vector<std::size_t> unlike;
  for (std::size_t f = 0; f < viewed->size(); ++f) {
    EXPECT_EQ((*viewed)[f].start, gif.starts[f]) << "frame " << f;
    if ((*viewed)[f].adler != PictureChecksum(gif.canvases[f])) unlike.push_back(f);
  }
  EXPECT_TRUE(unlike.empty()) << unlike.size() << " of " << viewed->size() << " frames differ, the first "
                              << unlike.front();

  // The shaded face: a fade out and a fade in of 64 steps of 30 ms, of which the first of each shows what
  // was already on show, then eight animation pictures of 40 ms.
  long from = begins["ShadedFace"], to = 0;
  for (const auto& [ms, what] : trace)
    if (what == "end ShadedFace") to = ms;
  std::map<long long, int> delays;
  int inScene = 0;
  for (std::size_t f = 0; f < gif.starts.size(); ++f)
    if (gif.starts[f] * 10 >= from && gif.starts[f] * 10 < to) {
      ++delays[gif.delays[f]];
      ++inScene;
    }
  EXPECT_EQ(delays[3], 63 + 63);
  EXPECT_EQ(delays[4], 8);
  EXPECT_LE(inScene, 63 + 63 + 8 + 1);  // and what the board left, when it changed as the scene began
}

// A reader of the recording (a FIFO, or standard output into one) has each line while the run goes on: once
// the shot the script takes after a state is written, the line of that state has come, seconds before the
// run would end.
TEST(Recording, AStreamedRecordingBringsEachStateWhileTheRunGoesOn) {
  for (const bool throughStdout : {false, true}) {
    SCOPED_TRACE(throughStdout ? "--record /dev/stdout, into a FIFO" : "--record FIFO");
    TempDir tmp;
    const fs::path data = tmp.path() / "data", shots = tmp.path() / "shots", fifo = tmp.path() / "rec.fifo";
    CopyDataSet(data);
    fs::create_directories(shots);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // Three places on the first board, a shot after each; then shots enough for seconds of work.
    const std::pair<int, int> places[] = {{100, 100}, {200, 150}, {300, 200}};
    std::string script;
    for (std::size_t i = 0; i < std::size(places); ++i)
      script += "move " + std::to_string(places[i].first) + " " + std::to_string(places[i].second) +
                "\nwait 200\nshot after" + std::to_string(i) + ".png\n";
    for (int i = 0; i < 400; ++i) script += "wait 1\nshot more.png\n";
    WriteFile(tmp.path() / "script.txt", script);
    ChildProcess child({{RI3_BINARY, "--headless", "--data", data.string(), "--input", "script.txt", "--shots",
                         shots.string(), "--record", throughStdout ? "/dev/stdout" : fifo.string()},
                        tmp.path(),
                        throughStdout ? Output::ToFile(fifo) : Output::Discard(),
                        Output::Discard()});
    ASSERT_TRUE(child.started());
    std::string got;
    const auto drain = [&] {
      char buffer[4096];
      for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    };
    for (std::size_t i = 0; i < std::size(places); ++i) {
      const fs::path shot = shots / ("after" + std::to_string(i) + ".png");
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!fs::exists(shot) && std::chrono::steady_clock::now() < limit) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(fs::exists(shot)) << "the run never took its shot " << i;
      drain();
      siginfo_t ended{};
      ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &ended, WEXITED | WNOHANG | WNOWAIT), 0);
      ASSERT_EQ(ended.si_pid, 0) << "the run ended before the recording was looked at: that proves nothing";
      const std::regex line("(^|\n)[0-9]+ " + std::to_string(places[i].first) + " " +
                            std::to_string(places[i].second) + "\n");
      EXPECT_TRUE(std::regex_search(got, line)) << "place " << i << " not in what came so far:\n" << got;
    }
    ::kill(child.pid(), SIGKILL);
    child.Wait();
    ::close(reader);
  }
}

// Standard output a pipe that another process made non-blocking, read slowly: a recording or an animation
// named /dev/stdout waits for its reader however full the pipe is, and comes whole, nothing after it.
TEST(Recording, AnOutputIntoAFullNonBlockingStandardOutputWaitsForItsReaderAndComesAlone) {
  for (const char* option : {"--gif", "--record"}) {
    SCOPED_TRACE(option);
    TempDir tmp;
    const fs::path data = tmp.path() / "data";
    CopyDataSet(data);
    WriteFile(tmp.path() / "script.txt", RunScript("widest"));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    ChildProcess child({{RI3_BINARY, "--headless", "--data", data.string(), "--input", "script.txt", option,
                         "/dev/stdout"},
                        tmp.path(),
                        Output::Descriptor(ends[1]),
                        Output::ToFile(tmp.path() / "err.txt")});
    ::close(ends[1]);
    ASSERT_TRUE(child.started());
    std::string got;
    for (;;) {
      char buffer[16384];
      const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
      if (n == 0) break;
      if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // slower than the program writes
    }
    ::close(ends[0]);
    EXPECT_EQ(child.Wait(), 0) << ReadFile(tmp.path() / "err.txt");
    if (std::string(option) == "--gif") {
      EXPECT_GT(got.size(), 64u << 10) << "more than a pipe holds";
      EXPECT_TRUE(DecodeGif(got).has_value());
      EXPECT_TRUE(got.ends_with(";")) << "the GIF ends on its trailer, not '" << got.substr(got.rfind(';'), 80)
                                      << "'";
    } else {
      EXPECT_EQ(got.rfind("# ri3plus ", 0), 0u);
      EXPECT_EQ(got.substr(got.rfind('\n', got.size() - 2) + 1, 16), "# the run ended ") << got;
    }
  }
}

TEST(Recording, BadRecordingOptionsAreRefusedBeforeTheRun) {
  TempDir dir;
  for (const auto& args : std::vector<std::vector<std::string>>{{"--gif-scale", "0"},
                                                                {"--gif-scale", "9"},
                                                                {"--gif-scale", "2x"},
                                                                {"--record"},
                                                                {"--gif"},
                                                                {"--animation"},
                                                                {"--animation", "run.txt"},
                                                                {"--animation", "run"}}) {
    const RunResult r = RunRi3(args, dir.path());
    EXPECT_EQ(r.exitCode, 64) << args[0];
    EXPECT_NE(r.err.find("ri3plus: "), std::string::npos);
  }
  const RunResult help = RunRi3({"--help"}, dir.path());
  for (const char* option : {"--record FILE", "--gif FILE", "--animation FILE", "--gif-scale N", "F9"})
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
