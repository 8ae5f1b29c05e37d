// A whole headless run of the default script, timed end to end as a player's machine would run it:
// wall time (median of N runs) and the peak resident memory of the game process. Options after RUNS are
// passed on to every run; with --gif FILE the size of the animation is told too (make bench runs it without
// and with).
//   headless_run BINARY DATA_DIR SCRIPT [RUNS [OPTION...]]

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: headless_run BINARY DATA_DIR SCRIPT [RUNS [OPTION...]]\n");
    return 64;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
  std::vector<std::string> args = {argv[1], "--headless", "--data", argv[2], "--input", argv[3]};
  std::string extra, gif;
  for (int i = 5; i < argc; ++i) {
    args.push_back(argv[i]);
    extra += std::string(" ") + argv[i];
    if (std::string(argv[i]) == "--gif" && i + 1 < argc) gif = argv[i + 1];
  }
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  std::vector<double> millis;
  long peakKiB = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, cargs[0], &quiet, nullptr, cargs.data(), environ) != 0) {
      std::fprintf(stderr, "headless_run: cannot start %s\n", cargs[0]);
      return 1;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "headless_run: the run failed (status %d)\n", status);
      return 1;
    }
    millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    peakKiB = std::max(peakKiB, usage.ru_maxrss);
  }
  std::sort(millis.begin(), millis.end());
  const double median = runs % 2 ? millis[runs / 2] : (millis[runs / 2 - 1] + millis[runs / 2]) / 2;
  std::printf("headless whole run%s: median %.1f ms of %d runs (min %.1f, max %.1f), peak memory %.1f MiB\n",
              extra.c_str(), median, runs, millis.front(), millis.back(),
              static_cast<double>(peakKiB) / 1024.0);
  if (!gif.empty()) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(gif, ec);
    std::printf("  the animation: %.2f MB (%ju bytes)\n", static_cast<double>(bytes) / 1e6,
                static_cast<std::uintmax_t>(ec ? 0 : bytes));
  }
  return 0;
}
