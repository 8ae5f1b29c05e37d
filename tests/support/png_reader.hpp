#pragma once
// Reading the program's PNG shots back, for comparing them with the golden pictures.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace ri3::test {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
};

std::optional<RgbImage> ReadPng(const std::filesystem::path& path);

}  // namespace ri3::test
