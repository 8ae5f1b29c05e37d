#pragma once
// The work of each fuzz target, shared by the libFuzzer binaries and the corpus replay run by ctest.
// Each takes the bytes of one data file, writes it into a scratch folder (the game's data folder) and runs
// the game's own loading and drawing over it. An error report of the game is an expected outcome; anything
// else (a crash, a sanitizer report, another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace ri3::fuzz {

// A fresh scratch folder, made once per process.
const std::filesystem::path& ScratchFolder();

// The file as a picture file, drawn in every mode at the place its header's two ignored words give.
void PictureFile(const std::uint8_t* data, std::size_t size);
// The file as a sprite bank whose bounds come from the header's two ignored words; every slot (and one on
// either side of the bounds) drawn in every mode.
void SpriteBankFile(const std::uint8_t* data, std::size_t size);
// The file as a text picture, read into arrays of the boards' sizes and dissolved on and off the screen.
void TextPictureFile(const std::uint8_t* data, std::size_t size);

}  // namespace ri3::fuzz
