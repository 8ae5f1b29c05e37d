#pragma once
// The work of each fuzz target, shared by the libFuzzer binaries and the corpus replay run by ctest.
// Each takes the bytes of one data file, writes it into a scratch folder (the game's data folder) and runs
// the game's own loading and drawing over it. An error report of the game is an expected outcome; anything
// else (a crash, a sanitizer report, another exception) is a finding.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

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
// The file as HANGUL.FNT, then text drawn with it: every kind of syllable, and the file's own last bytes
// taken as Johab text.
void HangulFontFile(const std::uint8_t* data, std::size_t size);
// The file as ENGLISH.FNT, then text drawn with it the same way.
void LatinFontFile(const std::uint8_t* data, std::size_t size);
// The file as FACE.DAT, read back by the shaded face and its 60 rows drawn.
void FaceFile(const std::uint8_t* data, std::size_t size);
// The bytes as an input script, parsed and played against mouse reads until it ends.
void InputScript(const std::uint8_t* data, std::size_t size);
// The bytes as a command line, one argument per NUL-separated part.
void CommandLine(const std::uint8_t* data, std::size_t size);

// The targets by name ("picture", "bank", "text", "hangul_font", "latin_font", "face", "script",
// "command_line"), for the replay; null for an unknown name.
using Target = void (*)(const std::uint8_t*, std::size_t);
Target TargetNamed(std::string_view name);

}  // namespace ri3::fuzz
