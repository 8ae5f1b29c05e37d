// A whole headless run of the default script, timed end to end as a player's machine would run it:
// wall time (median of N runs) and the peak resident memory of the game process.
//   headless_run BINARY DATA_DIR SCRIPT [RUNS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: headless_run BINARY DATA_DIR SCRIPT [RUNS]\n");
    return 64;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
  using ri3::test::Output;
  const ri3::test::Launch launch{{argv[1], "--headless", "--data", argv[2], "--input", argv[3]},
                                 {},
                                 Output::Discard(),
                                 Output::Inherit()};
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
  std::printf("headless whole run: median %.1f ms of %d runs (min %.1f, max %.1f), peak memory %.1f MiB\n",
              median, runs, millis.front(), millis.back(), static_cast<double>(peakKiB) / 1024.0);
  return 0;
}
