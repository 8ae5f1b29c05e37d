#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace ri3 {

// An 8-bit RGB PNG of width x height pixels given as 0x00RRGGBB, made in memory.
std::string EncodePng(int width, int height, std::span<const std::uint32_t> pixels);

// Writes that PNG as `path` through the careful writer: a failure leaves no half picture and is a "Cannot
// write file" error report naming `shownName` (the path when empty) and the reason.
void WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint32_t> pixels,
              std::string_view shownName = {});

}  // namespace ri3
