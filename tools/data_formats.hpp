#pragma once
// The byte formats of the game's picture files, written by the data builder and read back by its checks and
// the viewer: memory image files holding one planar block or a sprite bank, and text pictures. Also the table
// of what every data file of the set must fit (kind, bank bounds, block size, palette, content rules), made
// from the scenes' own declarations of their files and colours.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/palette_schemes.hpp"

namespace ri3::data {

// Sixteen colours with six-bit components, index 0 first.
using Palette16 = ColourSet;

// Every fault of the builder and its checks: the message names the file or the manifest line.
class BuildError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A picture of colour indices 0..15, row after row.
struct Block {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;
  std::uint8_t At(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

// Bytes of a planar block: width, height, then per row four plane strips of ceil(width / 8) bytes.
std::size_t BlockBytes(int width, int height);
std::vector<std::uint8_t> EncodeBlock(const Block& block);
// The block at the start of the data; throws when the data is shorter than the block claims.
Block DecodeBlock(std::span<const std::uint8_t> data);

// A memory image file: marker FDh, segment, offset, length, then the data.
std::vector<std::uint8_t> EncodeMemoryImage(std::span<const std::uint8_t> data);
// The data of a memory image file, as long as its length field says; throws on a bad header or short file.
std::vector<std::uint8_t> MemoryImageData(std::span<const std::uint8_t> file);

// A bank of k + 1 slots of n + 1 16-bit integers, a block at the start of each slot; an absent slot stays 0.
std::vector<std::uint8_t> EncodeBank(int n, int k, std::span<const std::optional<Block>> slots);
// The blocks of slots 0..k (an all-zero slot reads as an empty block).
std::vector<Block> DecodeBank(std::span<const std::uint8_t> data, int n, int k);

// A text picture: NUL-led CR LF lines, the header, " W", " H", then one character per pixel (colour + 100).
std::vector<std::uint8_t> EncodeTextPicture(const Block& block);
Block DecodeTextPicture(std::span<const std::uint8_t> file);

enum class FileKind { Picture, Bank, TextPicture, Font };

// What one data file must fit.
struct FileLimits {
  std::string_view name;  // spelled as the scene that declares it opens it
  FileKind kind = FileKind::Picture;
  int n = 0, k = 0;           // bank bounds
  int width = 0, height = 0;  // block size: exact, or at most when `atMost`
  bool atMost = false;
  int lastSlot = 0;            // slots 1..lastSlot must hold a block
  std::string_view palette;    // the palette the game shows it in, the one its art is mapped into
  int drawX = -1, drawY = -1;  // where the game draws it (for the screen-area rules)
  std::size_t fontBytes = 0;   // a font: the bytes of its glyphs
};

// The colour sets the game shows its pictures in, by the names the table uses: S2, S3, S4 (the schemes),
// BOARD (the boards'), CREDITS (the credit screen's).
struct NamedPalette {
  std::string_view name;
  Palette16 colours;
};
std::span<const NamedPalette> AllPalettes();
// The named palette, or nullptr.
const Palette16* FindPalette(std::string_view name);

// The limits of the named file (letter case ignored), or nullptr for a name the game never opens.
const FileLimits* FindLimits(std::string_view name);
std::span<const FileLimits> AllLimits();

// Every fault of a data file's bytes against its limits; empty when it fits.
std::vector<std::string> CheckDataFile(std::string_view name, std::span<const std::uint8_t> bytes);

}  // namespace ri3::data
