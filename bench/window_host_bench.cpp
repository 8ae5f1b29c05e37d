// The window host's figures: one frame into the window's texture; the CPU the game takes and how often it
// wakes while a board waits for a click; its launch to the first frame; the shaded face scene's length in the
// window against its nominal 4.160 s (64 + 64 fade steps of 30 ms, 8 frames of 40 ms). The wake-ups and the
// launch are measured beside a floor of their own in the same run, a bare SDL program (bench/sdl_floor.cpp).
// They need a display: scripts/with-xvfb.sh starts Xvfb; without one they are skipped.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/game.hpp"
#include "host/sdl_window.hpp"
#include "record/animation_recorder.hpp"
#include "tests/shared/child_process.hpp"
#include "tests/shared/fixture_data.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ri3::Game;
using ri3::WindowHost;
using ri3::test::ChildProcess;
using ri3::test::Output;

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// --- one frame ---

struct Window {
  std::unique_ptr<ri3::AnimationRecorder> gif;  // outlives the host
  std::unique_ptr<ri3::HostBase> host;
  std::unique_ptr<Game> game = std::make_unique<Game>();
  WindowHost* window() { return dynamic_cast<WindowHost*>(host.get()); }
};

std::optional<Window> OpenWindow(bool textMode, bool recording = false) {
  Window w;
  ri3::WindowSettings settings;
  settings.scale = 1;
  settings.capturesDir = fs::temp_directory_path();
  w.host = ri3::MakeWindowHost(ri3::HostConfig{}, settings);
  if (!w.host) return std::nullopt;
  if (recording) {
    // The animation is made as in a real run; the benchmark ends without writing it.
    w.gif = std::make_unique<ri3::AnimationRecorder>(1, ri3::AnimationRecorder::Ending::kThrow);
    w.gif->Start(fs::temp_directory_path() / "ri3bench-unwritten.gif", 0);
    w.host->Observe(*w.gif);
  }
  w.game->host = w.host.get();
  w.host->AttachDisplay(w.game->display);
  ri3::Display& d = w.game->display;
  if (textMode) {
    d.EnterTextMode();
    for (int row = 1; row <= 24; ++row)
      d.PrintLine("Found BOARD1C.SPR   All files existed.   Graphic card is OK.");
  } else {
    d.EnterGraphicsMode();
    for (int band = 0; band < 16; ++band) d.FilledBox(band * 40, 0, band * 40 + 39, 479, band);
    w.host->MouseShow();  // the arrow is drawn over every frame
  }
  return w;
}

void FrameBenchmark(benchmark::State& state, bool textMode, bool present, bool recording = false) {
  if (!HaveDisplay()) return state.SkipWithError("no display (run it through scripts/with-xvfb.sh)");
  auto w = OpenWindow(textMode, recording);
  if (!w) return state.SkipWithError("no window");
  int i = 0;
  double copy = 0, upload = 0;
  for (auto _ : state) {
    // Something changes every frame, as in a fade.
    if (textMode)
      w->game->display.LocateCursor(1 + i % 25, 1);
    else if (recording)  // a fade's step: every pixel of one colour changes, so the animation has work
      w->game->display.WriteRegister(i & 15, i & 63, (i * 3) & 63, (i * 7) & 63);
    else
      w->game->display.SetPixel(i % 640, 300, i & 15);
    ++i;
    w->window()->ShowNow(present);
    const WindowHost::FrameCosts costs = w->window()->LastFrameCosts();
    copy += costs.copyMicros;
    upload += costs.uploadMicros;
  }
  // The frame's work, each part timed on its own thread; the time per iteration adds the two threads'
  // hand-over.
  const auto n = static_cast<double>(state.iterations());
  state.counters["copy_us"] = copy / n;
  state.counters["upload_us"] = upload / n;
  state.counters["work_us"] = (copy + upload) / n;
}

// The screen through the registers into the window's texture, with the arrow: the part of a frame the host
// does for every change.
void BM_WindowFrameToTexture(benchmark::State& state) {
  FrameBenchmark(state, false, false);
}
void BM_WindowTextFrameToTexture(benchmark::State& state) {
  FrameBenchmark(state, true, false);
}
// The same and the present: scaling and the display server's share, on the window's own thread.
void BM_WindowFrameToScreen(benchmark::State& state) {
  FrameBenchmark(state, false, true);
}
// The same while a GIF of the window is being made (--gif, F9): the window thread hands each picture on.
void BM_WindowFrameToTextureRecording(benchmark::State& state) {
  FrameBenchmark(state, false, false, true);
}
BENCHMARK(BM_WindowFrameToTexture)
    ->Name("window frame to texture, scale 1")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowFrameToTextureRecording)
    ->Name("window frame to texture, recording a GIF, scale 1")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowTextFrameToTexture)
    ->Name("window text-mode frame to texture, scale 1")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_WindowFrameToScreen)
    ->Name("window frame to screen, scale 1")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// --- whole runs of the game in a window ---

// The game as a child process whose trace is read as it comes.
class Child {
 public:
  Child(const std::vector<std::string>& args, const fs::path& workDir)
      : process_({args, workDir, Output::Discard(), Output::Pipe()}) {}

  // Reads stderr until a line ending in `text` comes; returns that line ("" on timeout or end).
  std::string AwaitLine(const std::string& text, std::chrono::seconds timeout) {
    return process_.AwaitErrLine(text, timeout);
  }

  // How often the process's threads went to sleep so far (their voluntary context switches): over a stretch
  // where every thread sleeps between wake-ups, the number of wake-ups.
  std::uint64_t Sleeps() const {
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(process_.pid()) + "/task", ec)) {
      std::ifstream in(task.path() / "status");
      for (std::string line; std::getline(in, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stoull(line.substr(24));
    }
    return total;
  }

  // CPU time of every thread of the process so far, in nanoseconds.
  std::uint64_t CpuNanos() const {
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(process_.pid()) + "/task", ec)) {
      std::ifstream in(task.path() / "schedstat");
      std::uint64_t ns = 0;
      if (in >> ns) total += ns;
    }
    return total;
  }

 private:
  ChildProcess process_;
};

// "t=15.080100 begin ShadedFace" -> 15.0801
double TraceSeconds(const std::string& line) {
  return line.rfind("t=", 0) == 0 ? std::stod(line.substr(2)) : -1;
}

// OK on every board, then a click that leaves the result animation (the whole-run test's choices).
constexpr const char* kAcceptEverything =
    "click 380 315\nclick 430 287\nclick 430 287\nclick 430 287\nclick 430 287\nclick 430 287\n"
    "wait 20000\nclick 100 100\n";

// A data folder for whole runs: the built data set when the game gets through it, else the fixture set.
struct RunFolder {
  fs::path dir = fs::temp_directory_path() / ("ri3bench-" + std::to_string(getpid()));
  fs::path data = dir / "data";
  fs::path script = dir / "accept.txt";
  std::string which;
  RunFolder() {
    fs::create_directories(data);
    std::ofstream(script) << kAcceptEverything;
    std::error_code ec;
    fs::copy(RI3_DATA_DIR, data, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    Child probe({RI3_BINARY, "--headless", "--trace", "--data", data.string(), "--input", script.string()},
                dir);
    if (!ec && !probe.AwaitLine("end ShadedFace", 60s).empty()) {
      which = "built data set";
    } else {
      fs::remove_all(data);
      ri3::test::MakeFixtureDataSet(data);
      which = "fixture data set";
    }
  }
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_WindowIdleCpuWhileBoardWaits(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no display (run it through scripts/with-xvfb.sh)");
  RunFolder folder;
  for (auto _ : state) {
    Child game({RI3_BINARY, "--trace", "--scale", "2", "--data", folder.data.string()}, folder.dir);
    if (game.AwaitLine("begin FaceShapeBoard", 120s).empty())
      return state.SkipWithError("no face shape board");
    std::this_thread::sleep_for(4s);  // the board's opening fades and dissolve; then it polls for a click
    const std::uint64_t before = game.CpuNanos();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(5s);
    const std::uint64_t after = game.CpuNanos();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(seconds);
    state.counters["cpu_percent_of_one_core"] = static_cast<double>(after - before) / 1e9 / seconds * 100;
  }
  state.SetLabel(folder.which);
}
BENCHMARK(BM_WindowIdleCpuWhileBoardWaits)
    ->Name("window idle CPU while the face shape board waits, 5 s, scale 2")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Wake-ups per second over `span`, from `settle` after `ready` comes on stderr; -1 when it never comes.
double WakeupsPerSecond(Child& child, const std::string& ready, std::chrono::seconds settle,
                        std::chrono::seconds span) {
  if (child.AwaitLine(ready, 120s).empty()) return -1;
  std::this_thread::sleep_for(settle);
  const std::uint64_t before = child.Sleeps();
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(span);
  const std::uint64_t after = child.Sleeps();
  return static_cast<double>(after - before) /
         std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The same board with the pointer still: how often the program wakes, against a bare SDL program waiting in
// SDL_WaitEvent (bench/sdl_floor.cpp), measured in the same run.
void BM_WindowWakeupsWhileBoardWaits(benchmark::State& state) {
  if (!HaveDisplay()) return state.SkipWithError("no display (run it through scripts/with-xvfb.sh)");
  RunFolder folder;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Child game({RI3_BINARY, "--trace", "--scale", "2", "--data", folder.data.string()}, folder.dir);
    // The board's opening fades and dissolve; then it polls for a click.
    const double wakeups = WakeupsPerSecond(game, "begin FaceShapeBoard", 4s, 10s);
    Child floor({RI3_SDL_FLOOR, "--scale", "2"}, folder.dir);
    const double floorWakeups = WakeupsPerSecond(floor, "shown first-frame", 1s, 10s);
    if (wakeups < 0 || floorWakeups < 0) return state.SkipWithError("no face shape board, or no floor");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.counters["wakeups_per_s"] = wakeups;
    state.counters["floor_wakeups_per_s"] = floorWakeups;
  }
  state.SetLabel(folder.which);
}
BENCHMARK(BM_WindowWakeupsWhileBoardWaits)
    ->Name("window wake-ups per second while the face shape board waits, 10 s, scale 2")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// From starting the program to its first frame on the screen (the window thread's first present): SDL's
// start, the window, the renderer, the first picture; against the floor, a bare SDL program that opens a
// window of the same size with the same renderer and presents one frame.
// Under the locale named (LANG, for both programs): a UTF-8 one, as players have, and C.
void BM_WindowLaunchToFirstFrame(benchmark::State& state, const char* locale) {
  if (!HaveDisplay()) return state.SkipWithError("no display (run it through scripts/bench.sh)");
  RunFolder folder;
  setenv("LANG", locale, 1);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  // Each launch of the game is followed by one of the floor, so both meet the same load.
  const auto launch = [&](const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    Child child(args, folder.dir);
    if (child.AwaitLine("shown first-frame", 30s).empty()) return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double game = 0, floor = 0;
  for (auto _ : state) {
    const double gameSeconds =
        launch({RI3_BINARY, "--trace", "--scale", "2", "--data", folder.data.string()});
    const double floorSeconds = launch({RI3_SDL_FLOOR, "--scale", "2"});
    if (gameSeconds < 0 || floorSeconds < 0) return state.SkipWithError("no first frame");
    state.SetIterationTime(gameSeconds);
    game += gameSeconds;
    floor += floorSeconds;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["game_ms"] = game / n * 1000;
  state.counters["floor_ms"] = floor / n * 1000;
  state.counters["ratio_to_floor"] = game / floor;
}
BENCHMARK_CAPTURE(BM_WindowLaunchToFirstFrame, utf8, "C.UTF-8")
    ->Name("window launch to first frame, scale 2, LANG=C.UTF-8")
    ->Iterations(10)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowLaunchToFirstFrame, c, "C")
    ->Name("window launch to first frame, scale 2, LANG=C")
    ->Iterations(10)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The scene's length by the trace, and the CPU the process used meanwhile (nanoseconds, every thread).
double SceneSeconds(Child& run, std::uint64_t* cpu = nullptr) {
  const std::string begin = run.AwaitLine("begin ShadedFace", 180s);
  const std::uint64_t before = run.CpuNanos();
  const std::string end = run.AwaitLine("end ShadedFace", 30s);
  if (cpu) *cpu = run.CpuNanos() - before;
  return begin.empty() || end.empty() ? -1 : TraceSeconds(end) - TraceSeconds(begin);
}

void ShadedFaceDuration(benchmark::State& state, bool recording) {
  if (!HaveDisplay()) return state.SkipWithError("no display (run it through scripts/with-xvfb.sh)");
  RunFolder folder;
  constexpr double kNominal = 4.160;
  for (auto _ : state) {
    Child headless({RI3_BINARY, "--headless", "--trace", "--data", folder.data.string(), "--input",
                    folder.script.string()},
                   folder.dir);
    const double headlessSeconds = SceneSeconds(headless);
    std::vector<std::string> args{RI3_BINARY, "--trace",
                                  "--scale",  "2",
                                  "--data",   folder.data.string(),
                                  "--input",  folder.script.string()};
    if (recording)
      for (const char* a : {"--record", "rec.txt", "--gif", "run.gif"}) args.push_back(a);
    Child window(args, folder.dir);
    std::uint64_t cpu = 0;
    const double windowSeconds = SceneSeconds(window, &cpu);
    if (windowSeconds < 0 || headlessSeconds < 0)
      return state.SkipWithError("the run did not reach ShadedFace");
    state.SetIterationTime(windowSeconds);
    state.counters["window_s"] = windowSeconds;
    state.counters["ratio_to_nominal"] = windowSeconds / kNominal;
    state.counters["ratio_to_headless"] = windowSeconds / headlessSeconds;
    if (recording) continue;
    // Its CPU beside a bare SDL program presenting as many whole pictures on the same beat: the scene's 136
    // (128 fade steps of 30 ms, 8 frames of 40 ms) in its 4.160 s.
    Child floor({RI3_SDL_FLOOR, "--scale", "2", "--frames", "136", "--every", "30588"}, folder.dir);
    if (floor.AwaitLine("begin frames", 30s).empty()) return state.SkipWithError("the floor did not start");
    const std::uint64_t floorBefore = floor.CpuNanos();
    if (floor.AwaitLine("end frames", 30s).empty()) return state.SkipWithError("the floor did not end");
    const std::uint64_t floorCpu = floor.CpuNanos() - floorBefore;
    state.counters["cpu_ms"] = static_cast<double>(cpu) / 1e6;
    state.counters["floor_cpu_ms"] = static_cast<double>(floorCpu) / 1e6;
    state.counters["cpu_ratio_to_floor"] = static_cast<double>(cpu) / static_cast<double>(floorCpu);
  }
  state.SetLabel(folder.which);
}
void BM_WindowShadedFaceDuration(benchmark::State& state) {
  ShadedFaceDuration(state, false);
}
// The same while the run's input and a GIF of it are recorded.
void BM_WindowShadedFaceDurationRecording(benchmark::State& state) {
  ShadedFaceDuration(state, true);
}
BENCHMARK(BM_WindowShadedFaceDuration)
    ->Name("window ShadedFace scene, against 4.160 s, scale 2")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_WindowShadedFaceDurationRecording)
    ->Name("window ShadedFace scene recording --record and --gif, against 4.160 s, scale 2")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
