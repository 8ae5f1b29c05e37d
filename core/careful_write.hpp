#pragma once
// The one way the program writes a file: the old file is replaced only by a complete new one.

#include <filesystem>
#include <string_view>

namespace ri3 {

// Writes `bytes` as the whole new content of `target`: a complete copy is written beside it, then put in
// its place in one step. Any failure leaves the old file as it was and is a "Cannot write file" error
// report naming `shownName` (the target's path when empty) and the reason.
void WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, std::string_view shownName = {});

}  // namespace ri3
