#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace ri3 {

// Writes an 8-bit RGB PNG of width x height pixels given as 0x00RRGGBB. Returns false on failure.
bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint32_t> pixels);

}  // namespace ri3
