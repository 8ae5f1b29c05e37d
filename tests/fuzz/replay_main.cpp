// Feeds every file of the given corpus folders to one fuzz target's work, as a regression test:
//   ri3_fuzz_replay picture|bank|text DIR...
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
    std::fprintf(stderr, "usage: %s picture|bank|text DIR...\n", argv[0]);
    return 64;
  }
  const std::string target = argv[1];
  void (*run)(const std::uint8_t*, std::size_t) = target == "picture" ? ri3::fuzz::PictureFile
                                                  : target == "bank"  ? ri3::fuzz::SpriteBankFile
                                                  : target == "text"  ? ri3::fuzz::TextPictureFile
                                                                      : nullptr;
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
