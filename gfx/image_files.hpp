#pragma once
// Picture files and sprite banks: memory-image files holding planar 16-colour blocks, and the ways a block
// combines with the screen.
//
// A memory-image file is a 7-byte header (marker FDh, two ignored words, a 16-bit data length L) and L data
// bytes. Whatever the bytes, nothing is read or written outside a buffer: a length field larger than the
// destination, a file that ends before its L data bytes and a block whose width and height claim more data
// than its buffer or slot holds are each refused with one error report naming the file and the fault.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ri3 {

struct Game;

// How a block pixel s combines with the screen pixel d it covers. Any other value draws nothing.
namespace DrawMode {
inline constexpr int kCopy = 1;    // s
inline constexpr int kInvert = 2;  // 15 - s
inline constexpr int kAnd = 3;     // d AND s
inline constexpr int kOr = 4;      // d OR s
inline constexpr int kXor = 5;     // d XOR s
}  // namespace DrawMode

inline constexpr std::size_t kImageHeaderSize = 7;

// Copies the data of a memory-image file (its whole contents in fileBytes) to the start of destination and
// returns the number of bytes copied (the header's L). Bytes of destination beyond L keep their values.
// fileName and destinationName ("bank", "picture buffer") only serve the error reports.
std::size_t LoadMemoryImage(std::string_view fileName, std::span<const std::uint8_t> fileBytes,
                            std::span<std::uint8_t> destination,
                            std::string_view destinationName = "destination");

// A planar block as stored: width and height words, then per row four plane strips of ceil(width / 8) bytes.
struct ImageBlock {
  int width = 0;
  int height = 0;
  int stride = 0;                      // bytes of one plane strip
  std::span<const std::uint8_t> rows;  // exactly 4 * stride * height bytes
};

// Where a block comes from, for error reports: "LOGO.SPR", or "BOARD0.SPR slot 3" with a slot.
struct BlockSource {
  std::string_view file;
  int slot = -1;
  std::string Name() const;
};

// The block at the start of data; a block whose rows need more bytes than data holds is a BadDataFile.
ImageBlock ParseImageBlock(std::span<const std::uint8_t> data, const BlockSource& source);

// Draws the block with its top-left pixel at (x, y). A block reaching beyond the screen is an
// "Illegal function call" and draws nothing; a mode other than 1..5 draws nothing.
void DrawImageBlock(Game& game, int x, int y, const ImageBlock& block, int mode, const BlockSource& source);

// The same with a plain name as the source.
inline ImageBlock ParseImageBlock(std::span<const std::uint8_t> data, std::string_view source) {
  return ParseImageBlock(data, BlockSource{source});
}
inline void DrawImageBlock(Game& game, int x, int y, const ImageBlock& block, int mode,
                           std::string_view source) {
  DrawImageBlock(game, x, y, block, mode, BlockSource{source});
}

// A picture file as a scene declares it: its one block is width x height, or fits in that (`atMost`)
// where the layout only needs it to fit. The data-set builder holds every file to its declaration.
struct PictureFormat {
  std::string_view name;
  int width = 0, height = 0;
  bool atMost = false;
};

// A sprite bank file as a scene declares it: slots 0..k of n + 1 integers; slots 1..lastSlot hold the blocks
// the scene draws, each width x height (or fitting in that with `atMost`).
struct BankFormat {
  std::string_view name;
  int n = 0, k = 0;
  int width = 0, height = 0;
  bool atMost = false;
  int lastSlot = 0;
};

// A two-dimensional array of 16-bit integers with bounds (0..n, 0..k): k + 1 slots of n + 1 integers, each
// slot beginning with one block. Held as the file's bytes, two per integer, low byte first.
class SpriteBank {
 public:
  SpriteBank(int n, int k);
  explicit SpriteBank(const BankFormat& format) : SpriteBank(format.n, format.k) {}

  int n() const { return n_; }
  int k() const { return k_; }
  // Element (i, slot); out of bounds is "Subscript out of range".
  std::int16_t at(int i, int slot) const;
  // The bytes of slot k; a slot outside 0..k() is "Subscript out of range".
  std::span<const std::uint8_t> Slot(int slot) const;
  std::span<std::uint8_t> bytes() { return bytes_; }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // The file the bank was last loaded from (for error reports).
  const std::string& source() const { return source_; }
  void set_source(std::string_view name) { source_ = name; }

 private:
  int n_, k_;
  std::vector<std::uint8_t> bytes_;
  std::string source_;
};

// Draws the single block of a picture file at (x, y). The file is read whole; its buffer is sized from the
// file's length, not from the header's length field.
void DrawPictureFile(Game& game, int x, int y, std::string_view fileName, int mode);

// Fills the bank from the named bank file, slot 0 first; integers the file does not reach keep their values.
void LoadSpriteBank(Game& game, std::string_view fileName, SpriteBank& bank);

// Draws the block of slot k at (x, y).
void DrawBankBlock(Game& game, int x, int y, int k, const SpriteBank& bank, int mode);

}  // namespace ri3
