/*
 * Loads memory-image files into buffers and draws the planar blocks they hold. LoadMemoryImage
 * checks the header's length against file and destination, ParseImageBlock checks a block's
 * claimed size against its buffer or slot, and DrawImageBlock checks the position and picks the
 * DrawRows instance for the mode. DrawRows itself checks nothing, so it relies on those steps
 * having come first. An ImageBlock only borrows its bytes: the buffer or bank behind it must
 * outlive the drawing.
 */
#include "gfx/image_files.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/errors.hpp"
#include "core/files.hpp"
#include "core/game.hpp"

namespace ri3 {

namespace {

// The largest value of the header's 16-bit length field; together with the header it also limits
// how much of a file is asked for.
constexpr std::size_t kMaxDataLength = 65535;
// A picture's data is at most 65,535 bytes, so a buffer never needs more than this, however long the file.
constexpr std::size_t kMaxPictureBuffer = 65536;

std::string Str(std::uintmax_t v) {
  return std::to_string(v);
}

// Low byte first: 40h, 01h gives 320. The caller must have made sure that at + 1 is inside the
// span.
unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

// Each byte of a plane strip spread to eight pixel bytes, bit 7 (the leftmost pixel) first in memory.
constexpr std::array<std::uint64_t, 256> MakeSpreadTable() {
  std::array<std::uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    // Pixel i is the i-th byte in memory, so its place in the word depends on the byte order.
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 8; ++i) {
      // On a little-endian machine the lowest byte of the word comes first in memory, on a
      // big-endian one the highest. Either way 81h becomes the bytes 1, 0, 0, 0, 0, 0, 0, 1.
      const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
      word |= std::uint64_t{(b >> (7 - i)) & 1u} << shift;
    }
    table[b] = word;
  }
  return table;
}
constexpr std::array<std::uint64_t, 256> kSpread = MakeSpreadTable();

// Handles eight pixels at once, one a byte. The operations are bitwise, so nothing carries from
// one pixel into the next. Source pixels are 0 to 15, where s XOR 15 equals 15 - s: 5 becomes 10.
template <int Mode>
inline std::uint64_t Combine(std::uint64_t d, std::uint64_t s) {
  if constexpr (Mode == DrawMode::kCopy) return s;
  if constexpr (Mode == DrawMode::kInvert) return s ^ 0x0F0F0F0F0F0F0F0FULL;
  if constexpr (Mode == DrawMode::kAnd) return d & s;
  if constexpr (Mode == DrawMode::kOr) return d | s;
  if constexpr (Mode == DrawMode::kXor) return d ^ s;
}

// One row: the four plane strips unpacked eight pixels at a time and combined with the screen row.
template <int Mode>
void DrawRows(Game& game, int x, int y, const ImageBlock& block) {
  const auto stride = static_cast<std::size_t>(block.stride);
  // A width of 20 has a stride of 3: two full bytes of eight pixels and a tail of 4 pixels in the
  // third.
  const auto fullBytes = static_cast<std::size_t>(block.width / 8);
  const auto tail = static_cast<std::size_t>(block.width % 8);
  const std::uint8_t* strips = block.rows.data();
  for (int r = 0; r < block.height; ++r, strips += 4 * stride) {
    const std::uint8_t* p0 = strips;
    const std::uint8_t* p1 = p0 + stride;
    const std::uint8_t* p2 = p1 + stride;
    const std::uint8_t* p3 = p2 + stride;
    std::uint8_t* out = game.display.Row(x, y + r);
    for (std::size_t j = 0; j < fullBytes; ++j, out += 8) {
      // Each spread byte is 0 or 1, so a shift of up to 3 stays inside its byte. A pixel set in
      // planes 0 and 2 gets colour 1 + 4 = 5.
      const std::uint64_t s =
          kSpread[p0[j]] | (kSpread[p1[j]] << 1) | (kSpread[p2[j]] << 2) | (kSpread[p3[j]] << 3);
      std::uint64_t d;
      // memcpy, because a block may start at any x and `out` need not be aligned for a 64-bit
      // access.
      std::memcpy(&d, out, 8);
      d = Combine<Mode>(d, s);
      std::memcpy(out, &d, 8);
    }
    // Reads and writes just `tail` bytes, so the pixels right of the block stay as they are and
    // nothing past the row's end is touched. The spread words hold the leftmost pixel first in
    // memory, so the first bytes are the right ones.
    if (tail != 0) {
      const std::size_t j = fullBytes;
      const std::uint64_t s =
          kSpread[p0[j]] | (kSpread[p1[j]] << 1) | (kSpread[p2[j]] << 2) | (kSpread[p3[j]] << 3);
      std::uint64_t d = 0;
      std::memcpy(&d, out, tail);
      const std::uint64_t result = Combine<Mode>(d, s);
      std::memcpy(out, &result, tail);  // the bits beyond the width are never drawn
    }
  }
}

// Relies on the modes being consecutive numbers from kCopy to kXor.
bool IsDrawMode(int mode) {
  return mode >= DrawMode::kCopy && mode <= DrawMode::kXor;
}

}  // namespace

std::size_t LoadMemoryImage(std::string_view fileName, std::span<const std::uint8_t> fileBytes,
                            std::span<std::uint8_t> destination, std::string_view destinationName) {
  const std::string name(fileName);
  // Must come before the length field is read, which lies in bytes 5 and 6.
  if (fileBytes.size() < kImageHeaderSize)
    throw GameError(ErrorKind::InputPastEnd,
                    name + ": " + Str(fileBytes.size()) + " bytes, too short for the 7-byte header");
  const std::size_t length = Word(fileBytes, 5);
  const std::size_t present = fileBytes.size() - kImageHeaderSize;
  if (present < length)
    throw GameError(ErrorKind::InputPastEnd, name + ": the file ends after " + Str(present) + " of the " +
                                                 Str(length) + " data bytes its header announces");
  if (length > destination.size())
    throw GameError(ErrorKind::BadDataFile, name + ": length field " + Str(length) + " exceeds the " +
                                                std::string(destinationName) + "'s " +
                                                Str(destination.size()) + " bytes");
  // Reached after both length checks, so a refused file leaves the destination unchanged. File
  // bytes beyond the announced length are ignored.
  std::copy_n(fileBytes.begin() + kImageHeaderSize, length, destination.begin());
  return length;
}

std::string BlockSource::Name() const {
  const std::string name = file.empty() ? std::string("a bank never loaded") : std::string(file);
  return slot < 0 ? name : name + " slot " + std::to_string(slot);
}

ImageBlock ParseImageBlock(std::span<const std::uint8_t> data, const BlockSource& source) {
  if (data.size() < 4)
    throw GameError(ErrorKind::BadDataFile, source.Name() + ": " + Str(data.size()) +
                                                " bytes cannot hold a block's width and height");
  ImageBlock block;
  block.width = static_cast<int>(Word(data, 0));
  block.height = static_cast<int>(Word(data, 2));
  block.stride = (block.width + 7) / 8;
  // 320x200 has a stride of 40 and needs 4 + 4 * 40 * 200 = 32,004 bytes. A width or height of 0
  // needs just the 4 bytes of the two words and passes; DrawImageBlock then draws nothing.
  const std::uintmax_t needed = 4 + 4 * static_cast<std::uintmax_t>(block.stride) * block.height;
  if (needed > data.size())
    throw GameError(ErrorKind::BadDataFile, source.Name() + ": a block of " + Str(block.width) + "x" +
                                                Str(block.height) + " needs " + Str(needed) +
                                                " bytes, it has " + Str(data.size()));
  block.rows = data.subspan(4, static_cast<std::size_t>(needed - 4));
  return block;
}

void DrawImageBlock(Game& game, int x, int y, const ImageBlock& block, int mode, const BlockSource& source) {
  // Comes before the position test, so an unknown mode or an empty block is no error even off the
  // screen.
  if (!IsDrawMode(mode) || block.width == 0 || block.height == 0) return;
  // Added in long long, since x + width could overflow an int. Both edges are exclusive: a block
  // ending exactly at the screen's edge is allowed.
  const long long right = static_cast<long long>(x) + block.width,
                  bottom = static_cast<long long>(y) + block.height;
  if (x < 0 || y < 0 || right > kScreenWidth || bottom > kScreenHeight)
    throw GameError(ErrorKind::IllegalFunctionCall,
                    source.Name() + ": a block of " + Str(block.width) + "x" + Str(block.height) + " at (" +
                        std::to_string(x) + ", " + std::to_string(y) + ") reaches beyond the screen");
  // Turns the run-time mode into a template argument, so the pixel loops need no test of it.
  switch (mode) {
    case DrawMode::kCopy:
      return DrawRows<DrawMode::kCopy>(game, x, y, block);
    case DrawMode::kInvert:
      return DrawRows<DrawMode::kInvert>(game, x, y, block);
    case DrawMode::kAnd:
      return DrawRows<DrawMode::kAnd>(game, x, y, block);
    case DrawMode::kOr:
      return DrawRows<DrawMode::kOr>(game, x, y, block);
    case DrawMode::kXor:
      return DrawRows<DrawMode::kXor>(game, x, y, block);
    default:
      return;
  }
}

SpriteBank::SpriteBank(int n, int k) : n_(n), k_(k) {
  if (n < 0 || k < 0)
    throw GameError(ErrorKind::SubscriptOutOfRange,
                    "a sprite bank of bounds (0.." + std::to_string(n) + ", 0.." + std::to_string(k) + ")");
  // Two bytes an integer, all zero at first: bounds (0..9, 0..2) take 2 * 10 * 3 = 60 bytes.
  bytes_.assign(2 * static_cast<std::size_t>(n + 1) * static_cast<std::size_t>(k + 1), 0);
}

std::int16_t SpriteBank::at(int i, int slot) const {
  if (i < 0 || i > n_ || slot < 0 || slot > k_)
    throw GameError(ErrorKind::SubscriptOutOfRange,
                    BlockSource{source_}.Name() + ": element (" + std::to_string(i) + ", " +
                        std::to_string(slot) + ") is outside the bank's bounds (0.." + std::to_string(n_) +
                        ", 0.." + std::to_string(k_) + ")");
  // The first index runs fastest, which keeps a slot's integers together as Slot needs them: with
  // n = 9, element (3, 2) is at byte 2 * (2 * 10 + 3) = 46.
  const std::size_t at =
      2 * (static_cast<std::size_t>(slot) * static_cast<std::size_t>(n_ + 1) + static_cast<std::size_t>(i));
  // The word is read as signed, so FFFFh gives -1.
  return static_cast<std::int16_t>(Word(bytes_, at));
}

std::span<const std::uint8_t> SpriteBank::Slot(int slot) const {
  if (slot < 0 || slot > k_)
    throw GameError(ErrorKind::SubscriptOutOfRange,
                    BlockSource{source_}.Name() + ": slot " + std::to_string(slot) +
                        " is outside the bank's slots 0.." + std::to_string(k_));
  const std::size_t slotBytes = 2 * static_cast<std::size_t>(n_ + 1);
  return std::span<const std::uint8_t>(bytes_).subspan(static_cast<std::size_t>(slot) * slotBytes, slotBytes);
}

void DrawPictureFile(Game& game, int x, int y, std::string_view fileName, int mode) {
  const FileData file = ReadDataFile(game, fileName, kImageHeaderSize + kMaxDataLength);
  // The buffer is the integers 0..n with n from the file's length, halves to even.
  const double n = std::nearbyint((static_cast<double>(file.length) - 7.0) / 2.0 - 1.0);
  // A file of 12 bytes gives n = 1.5, rounded to 2, and a buffer of 6 bytes; one of 14 gives 2.5,
  // also rounded to 2, so its 7 data bytes would not fit and LoadMemoryImage refuses a length of
  // 7. The limit is applied before the cast, while the value is still a double.
  const std::size_t bufferBytes =
      n < 0 ? 0 : static_cast<std::size_t>(std::min(2.0 * (n + 1.0), static_cast<double>(kMaxPictureBuffer)));
  std::vector<std::uint8_t> buffer(bufferBytes, 0);
  LoadMemoryImage(fileName, file.bytes, buffer, "picture buffer");
  // Tested after loading, so a bad file is reported even when the mode draws nothing.
  if (!IsDrawMode(mode)) return;
  const BlockSource source{fileName};
  DrawImageBlock(game, x, y, ParseImageBlock(buffer, source), mode, source);
}

void LoadSpriteBank(Game& game, std::string_view fileName, SpriteBank& bank) {
  const FileData file = ReadDataFile(game, fileName, kImageHeaderSize + kMaxDataLength);
  // Set before the load, so the bank's later error reports name this file even if loading it
  // fails.
  bank.set_source(fileName);
  LoadMemoryImage(fileName, file.bytes, bank.bytes(), "bank");
}

void DrawBankBlock(Game& game, int x, int y, int k, const SpriteBank& bank, int mode) {
  // Looked up before the mode is tested: a slot outside the bank is an error in any mode.
  const auto slot = bank.Slot(k);
  if (!IsDrawMode(mode)) return;
  const BlockSource source{bank.source(), k};
  DrawImageBlock(game, x, y, ParseImageBlock(slot, source), mode, source);
}

}  // namespace ri3
