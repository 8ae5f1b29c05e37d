// Feeds every file of the given corpus folders to one fuzz target's work, as a regression test:
//   ri3_fuzz_replay TARGET DIR...     (TARGET as named in fuzz_entries.hpp)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_entries.hpp"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TARGET DIR...\n", argv[0]);
    return 64;
  }
  const std::string target = argv[1];
  const ri3::fuzz::Target run = ri3::fuzz::TargetNamed(target);
  if (!run) {
    std::fprintf(stderr, "unknown target %s\n", target.c_str());
    return 64;
  }
  std::vector<fs::path> files;
  for (int i = 2; i < argc; ++i)
    for (const auto& entry : fs::directory_iterator(fs::absolute(argv[i])))
      if (entry.is_regular_file()) files.push_back(entry.path());
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files\n");
    return 1;
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    run(bytes.data(), bytes.size());
  }
  std::printf("%s: %zu inputs replayed\n", target.c_str(), files.size());
  return 0;
}
