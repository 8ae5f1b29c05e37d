// A whole headless run of the default script, timed end to end as a player's machine would run it:
// wall time (median of N runs) and the peak resident memory of the game process.
//   headless_run BINARY DATA_DIR SCRIPT [RUNS [OPTION...]]
//   headless_run BINARY --installed SCRIPT [RUNS [OPTION...]]: no --data, from an empty folder with a fresh
//                home folder, as the installed game runs (it finds its data beside itself, FACE.DAT goes to
//                the home folder)
// Options after RUNS are passed on to every run; with --gif FILE or --animation FILE the size of the
// animation is told too (make bench runs the default script without and with each format).

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/shared/child_process.hpp"

namespace {

// A folder of its own under /tmp, removed at the end.
struct Scratch {
  std::filesystem::path path;
  Scratch() {
    char folder[] = "/tmp/ri3-installed-run-XXXXXX";
    if (mkdtemp(folder)) path = folder;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: headless_run BINARY DATA_DIR|--installed SCRIPT [RUNS [OPTION...]]\n");
    return 64;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
  const bool installed = std::string(argv[2]) == "--installed";
  using ri3::test::Output;
  ri3::test::Launch launch{{std::filesystem::absolute(argv[1]).string(), "--headless", "--input",
                            std::filesystem::absolute(argv[3]).string()},
                           {},
                           Output::Discard(),
                           Output::Inherit()};
  Scratch scratch;
  if (installed) {
    if (scratch.path.empty()) return 1;
    launch.workDir = scratch.path / "start";
    std::filesystem::create_directory(launch.workDir);
    setenv("HOME", (scratch.path / "home").c_str(), 1);  // the child's home: FACE.DAT goes there
    unsetenv("XDG_DATA_HOME");
  } else {
    launch.argv.insert(launch.argv.begin() + 2, {"--data", argv[2]});
  }
  std::string extra, gif;
  for (int i = 5; i < argc; ++i) {
    std::string option = argv[i];
    extra += " " + option;
    // The installed run starts in a folder of its own: the file named here, from here.
    if (std::string(argv[i - 1]) == "--gif" || std::string(argv[i - 1]) == "--animation")
      option = gif = std::filesystem::absolute(option).string();
    launch.argv.push_back(option);
  }
  std::vector<double> millis;
  long peakKiB = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ri3::test::ChildProcess run(launch);
    if (!run.started()) {
      std::fprintf(stderr, "headless_run: cannot start %s\n", argv[1]);
      return 1;
    }
    rusage usage{};
    const int status = run.Wait(&usage);
    const auto end = std::chrono::steady_clock::now();
    if (status != 0) {
      std::fprintf(stderr, "headless_run: the run failed (status %d)\n", status);
      return 1;
    }
    millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
  }
  std::sort(millis.begin(), millis.end());
  const double median = runs % 2 ? millis[runs / 2] : (millis[runs / 2 - 1] + millis[runs / 2]) / 2;
  std::printf(
      "headless whole run%s%s: median %.1f ms of %d runs (min %.1f, max %.1f), peak memory %.1f MiB\n",
      installed ? " of the installed tree" : "", extra.c_str(), median, runs, millis.front(), millis.back(),
      static_cast<double>(peakKiB) / 1024.0);
  if (!gif.empty()) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(gif, ec);
    std::printf("  the animation: %.2f MB (%ju bytes)\n", static_cast<double>(bytes) / 1e6,
                static_cast<std::uintmax_t>(ec ? 0 : bytes));
  }
  return 0;
}
