// A whole headless run of the default script, timed end to end as a player's machine would run it:
// wall time (median of N runs) and the peak resident memory of the game process.
//   headless_run BINARY DATA_DIR SCRIPT [RUNS]
//   headless_run BINARY --installed SCRIPT [RUNS]: no --data, from an empty folder with a fresh home folder,
//                as the installed game runs (it finds its data beside itself, FACE.DAT goes to the home
//                folder)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: headless_run BINARY DATA_DIR|--installed SCRIPT [RUNS]\n");
    return 64;
  }
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 10;
  const bool installed = std::string(argv[2]) == "--installed";
  const std::filesystem::path script = std::filesystem::absolute(argv[3]);
  std::vector<std::string> args = {std::filesystem::absolute(argv[1]).string(), "--headless", "--input",
                                   script.string()};
  if (!installed) args.insert(args.begin() + 2, {"--data", argv[2]});
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> environment;
  struct Scratch {
    std::filesystem::path path;
    ~Scratch() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } scratchFolder;
  std::filesystem::path& scratch = scratchFolder.path;
  if (installed) {
    char folder[] = "/tmp/ri3-installed-run-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    scratch = folder;
    std::filesystem::create_directory(scratch / "start");
    posix_spawn_file_actions_addchdir_np(&quiet, (scratch / "start").c_str());
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
        environment.push_back(*e);
    environment.push_back("HOME=" + (scratch / "home").string());
  }
  std::vector<char*> cenv;
  for (auto& e : environment) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  char** childEnvironment = installed ? cenv.data() : environ;
  std::vector<double> millis;
  long peakKiB = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, cargs[0], &quiet, nullptr, cargs.data(), childEnvironment) != 0) {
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
              installed ? " of the installed tree" : "", median, runs, millis.front(), millis.back(),
              static_cast<double>(peakKiB) / 1024.0);
  return 0;
}
