/*
 * Converts blocks of colour indices to and from the game's byte formats and checks finished files
 * against a table of limits. The encoders and decoders mirror one another: a block becomes planar
 * bytes, which go into a memory image directly or as slots of a bank, while a text picture stores
 * its pixels as characters. CheckDataFile ties the parts together: it finds the limits by name,
 * unwraps and decodes the bytes, then applies the size and content rules. Decoders throw
 * BuildError on malformed bytes, and CheckDataFile turns that into a line of its fault list. The
 * limits table is built on first use and then shared by the lookups.
 */
#include "tools/data_formats.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "scenes/board_backdrop.hpp"
#include "scenes/face_composition.hpp"
#include "scenes/face_evaluation.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/logo_intro.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/selection_board.hpp"
#include "scenes/shaded_face.hpp"
#include "text/fonts.hpp"

namespace ri3::data {
namespace {

// DecodeTextPicture compares the whole first line with this, so the closing 1Bh byte is part of
// the match.
constexpr std::string_view kTextPictureHeader = "Picture for TARVO+.\x1b";
// The length field of a memory image is one 16-bit word, so 65535 is the most it can state.
constexpr std::size_t kMaxData = 65535;

// Low byte first: the bytes 40h 01h read as 320. There is no bounds check here, so callers make
// sure that at + 1 lies inside the data.
int Word(std::span<const std::uint8_t> d, std::size_t at) {
  return d[at] | (d[at + 1] << 8);
}

// Writes into bytes that must already exist. Bits above the sixteenth are dropped, which is why
// EncodeMemoryImage checks the size before storing it.
void PutWord(std::vector<std::uint8_t>& out, std::size_t at, int value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

bool SameName(std::string_view a, std::string_view b) {
  // The casts matter because toupper is undefined for a negative char, which a byte above 127 can
  // be.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// FindPalette compares these names with letter case, so the palette names used in MakeLimits must
// be spelled exactly as here to be found.
constexpr std::array<NamedPalette, 5> kPalettes = {{
    {"S2", kScheme2},
    {"S3", kScheme3},
    {"S4", kScheme4},
    {"BOARD", kBoardPalette},
    {"CREDITS", kCreditsPalette},
}};

FileLimits Picture(const PictureFormat& p, std::string_view palette, int x, int y,
                   FileKind kind = FileKind::Picture) {
  FileLimits l;
  l.name = p.name;
  l.kind = kind;
  l.width = p.width;
  l.height = p.height;
  l.atMost = p.atMost;
  l.palette = palette;
  l.drawX = x;
  l.drawY = y;
  return l;
}

// Leaves drawX and drawY at -1, which switches off the screen-edge rule in CheckContent for bank
// slots.
FileLimits Bank(const BankFormat& b, std::string_view palette) {
  FileLimits l;
  l.name = b.name;
  l.kind = FileKind::Bank;
  l.n = b.n;
  l.k = b.k;
  l.width = b.width;
  l.height = b.height;
  l.atMost = b.atMost;
  l.lastSlot = b.lastSlot;
  l.palette = palette;
  return l;
}

FileLimits Font(std::string_view name, std::size_t bytes) {
  FileLimits l;
  l.name = name;
  l.kind = FileKind::Font;
  l.fontBytes = bytes;
  return l;
}

// Every data file as its scene declares it, with the palette it is shown in and where it is drawn.
std::vector<FileLimits> MakeLimits() {
  // FindLimits returns the first entry whose name matches, so if two entries shared a name, the
  // earlier one would win.
  std::vector<FileLimits> t = {
      Picture(kLogoPicture, "S2", 175, 200),
      Picture(kTitlePicture, "BOARD", 114, 25),
      Picture(kBackdropTile, "BOARD", 35, 100),
      Bank(kTrayBank, "BOARD"),
      Picture(kFaceShapePanel, "BOARD", 220, 160),
      Picture(kFaceShapeArea, "BOARD", 225, 183),
      Bank(kFaceShapeButtons, "BOARD"),
      Picture(kOkPressed, "BOARD", 402, 279),
      Picture(kFaceShapeClosing, "BOARD", 220, 160, FileKind::TextPicture),
  };
  for (const SelectionBoard& board : kSelectionBoards) t.push_back(Picture(board.panel, "BOARD", 168, 183));
  for (const SelectionBoard& board : kSelectionBoards) t.push_back(Bank(board.side, "BOARD"));
  for (const SelectionBoard& board : kSelectionBoards) t.push_back(Bank(board.centre, "BOARD"));
  // Not all boards have a switches bank; those without one add no entry.
  for (const SelectionBoard& board : kSelectionBoards)
    if (board.switches) t.push_back(Bank(*board.switches, "BOARD"));
  t.push_back(Bank(kArrowBank, "BOARD"));
  t.push_back(Picture(kSelectionClosing, "BOARD", 168, 183, FileKind::TextPicture));
  for (const BankFormat& bank : {kBandBank, kOpeningFirst, kOpeningSecond}) t.push_back(Bank(bank, "S4"));
  for (const BankFormat& bank : kPartBanks) t.push_back(Bank(bank, "S4"));
  t.push_back(Bank(kCircleBank, "S4"));
  for (const BankFormat& bank : kLoopBanks) t.push_back(Bank(bank, "S4"));
  for (const BankFormat& bank : kGradeBanks) t.push_back(Bank(bank, "S4"));
  t.push_back(Picture(kEmblem, "CREDITS", 425, 435));
  // Two bytes are counted for each glyph row of the Hangul font, while the Latin constant is
  // already a byte count.
  t.push_back(Font(kHangulFontFile, 2 * static_cast<std::size_t>(kHangulRows)));
  t.push_back(Font(kLatinFontFile, static_cast<std::size_t>(kLatinBytes)));
  return t;
}

const std::vector<FileLimits>& Limits() {
  // The vector is built once, on the first call, and never changes afterwards, so pointers and
  // spans into it stay valid for the rest of the run.
  static const std::vector<FileLimits> table = MakeLimits();
  return table;
}

bool IsLoopBank(std::string_view name) {
  for (const BankFormat& bank : kLoopBanks)
    if (SameName(bank.name, name)) return true;
  return false;
}

std::string SizeText(int w, int h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

void CheckBlockSize(const FileLimits& lim, const Block& b, const std::string& where,
                    std::vector<std::string>& out) {
  // With atMost the limits are a ceiling for both sides; otherwise both sides must match exactly.
  const bool fits = lim.atMost ? (b.width <= lim.width && b.height <= lim.height)
                               : (b.width == lim.width && b.height == lim.height);
  if (!fits)
    out.push_back(where + " is " + SizeText(b.width, b.height) + ", must be " +
                  (lim.atMost ? "at most " : "") + SizeText(lim.width, lim.height));
  // Tested apart from the fit because a 0x0 block passes an "at most" limit. This is how a
  // required bank slot left blank gets reported.
  if (b.width == 0 || b.height == 0) out.push_back(where + " is empty");
}

// The rules that go beyond size: where a picture's content meets what the game does with it.
void CheckContent(const FileLimits& lim, const Block& b, const std::string& where,
                  std::vector<std::string>& out) {
  if (SameName(lim.name, kFaceShapePanel.name) || SameName(lim.name, kFaceShapeArea.name)) {
    // The face shape board measures its outline by scanning this screen rectangle for the outline's colour.
    const int left = kOutlineCentre, right = kOutlineScanRight, top = kOutlineTop, bottom = kOutlineTop + 60;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        // Block coordinates become screen coordinates by adding the draw position: pixel (10, 30)
        // of the panel drawn at (220, 160) is tested as (230, 190). The scan rectangle includes
        // its edges, so it covers 61 rows.
        const int sx = lim.drawX + x, sy = lim.drawY + y;
        if (sx >= left && sx <= right && sy >= top && sy <= bottom && b.At(x, y) == kOutlineColour) {
          out.push_back(where + " has colour " + std::to_string(kOutlineColour) + " at screen (" +
                        std::to_string(sx) + ", " + std::to_string(sy) + ") inside the outline scan x " +
                        std::to_string(left) + "-" + std::to_string(right) + ", y " + std::to_string(top) +
                        "-" + std::to_string(bottom));
          // One hit is enough to refuse the block. Returning here keeps a large wrong area from
          // filling the list, and also skips the rules further down.
          return;
        }
      }
  }
  if (SameName(lim.name, kEmblem.name)) {
    for (std::uint8_t c : b.colours)
      if (c != 0 && c != kEmblemColour) {
        out.push_back(where + " uses colour " + std::to_string(c) + "; the emblem may use only 0 and " +
                      std::to_string(kEmblemColour));
        return;
      }
  }
  // Reading column 0 and column width - 1 needs a width of at least 1, which CheckDataFile makes
  // sure of before it passes a bank slot here.
  if (IsLoopBank(lim.name)) {
    // These frames move one pixel a frame and leave their edge columns behind.
    for (int y = 0; y < b.height; ++y)
      if (b.At(0, y) != 0 || b.At(b.width - 1, y) != 0) {
        out.push_back(where + " has a first or last column that is not colour 0 (row " + std::to_string(y) +
                      ")");
        return;
      }
  }
  // The sum is the first column or row past the block, so reaching 640 or 480 exactly is allowed:
  // at x 425 a width of 215 fits and 216 does not. A negative drawX means that no position is
  // known.
  if (lim.drawX >= 0 && (lim.drawX + b.width > 640 || lim.drawY + b.height > 480))
    out.push_back(where + " drawn at (" + std::to_string(lim.drawX) + ", " + std::to_string(lim.drawY) +
                  ") reaches beyond the screen");
}

}  // namespace

std::size_t BlockBytes(int width, int height) {
  // A strip holds one plane of one row, rounded up to whole bytes. A 9x3 block has 2-byte strips,
  // so it takes 4 + 4 * 2 * 3 = 28 bytes.
  return 4 + 4 * static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height);
}

std::vector<std::uint8_t> EncodeBlock(const Block& block) {
  const int strip = (block.width + 7) / 8;
  // Starts as zeros because the loop below only sets bits. Padding bits to the right of the last
  // pixel therefore stay 0.
  std::vector<std::uint8_t> out(BlockBytes(block.width, block.height), 0);
  PutWord(out, 0, block.width);
  PutWord(out, 2, block.height);
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      const int c = block.At(x, y);
      // Bit p of the colour goes to strip p of the row, with the leftmost pixel in the top bit. In
      // a 16-wide block, colour 5 at (10, 1) sets planes 0 and 2: bytes 4 + 4 * 2 + 1 = 13 and 4 +
      // 6 * 2 + 1 = 17, both with the bit 80h >> 2 = 20h.
      for (int plane = 0; plane < 4; ++plane)
        if (c & (1 << plane))
          out[4 + static_cast<std::size_t>((y * 4 + plane) * strip + x / 8)] |=
              static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  return out;
}

Block DecodeBlock(std::span<const std::uint8_t> data) {
  if (data.size() < 4) throw BuildError("block header cut short");
  Block b;
  b.width = Word(data, 0);
  b.height = Word(data, 2);
  // Must come before the resize and the pixel loop, which rely on the claimed size. Bytes beyond
  // the block are accepted, because a bank slot is usually longer than the block at its start;
  // callers that need an exact length compare it themselves.
  if (BlockBytes(b.width, b.height) > data.size())
    throw BuildError("block of " + SizeText(b.width, b.height) + " needs " +
                     std::to_string(BlockBytes(b.width, b.height)) + " bytes, only " +
                     std::to_string(data.size()) + " there");
  const int strip = (b.width + 7) / 8;
  b.colours.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      // Gathers the four plane bits back into one index, the reverse of EncodeBlock, so the result
      // is within 0..15.
      int c = 0;
      for (int plane = 0; plane < 4; ++plane)
        if (data[4 + static_cast<std::size_t>((y * 4 + plane) * strip + x / 8)] & (0x80 >> (x % 8)))
          c |= 1 << plane;
      b.colours[static_cast<std::size_t>(y * b.width + x)] = static_cast<std::uint8_t>(c);
    }
  return b;
}

std::vector<std::uint8_t> EncodeMemoryImage(std::span<const std::uint8_t> data) {
  if (data.size() > kMaxData)
    throw BuildError("data of " + std::to_string(data.size()) +
                     " bytes exceeds the 65535 a memory image holds");
  // Bytes 1 to 4, the segment and offset, stay 0. For 300 data bytes the file is 307 long, and
  // bytes 5 and 6 hold 2Ch 01h.
  std::vector<std::uint8_t> out(7 + data.size(), 0);
  out[0] = 0xFD;
  PutWord(out, 5, static_cast<int>(data.size()));
  std::copy(data.begin(), data.end(), out.begin() + 7);
  return out;
}

std::vector<std::uint8_t> MemoryImageData(std::span<const std::uint8_t> file) {
  if (file.size() < 7) throw BuildError("shorter than the 7-byte header");
  if (file[0] != 0xFD) throw BuildError("does not start with the marker FDh");
  const std::size_t length = static_cast<std::size_t>(Word(file, 5));
  // A file may be longer than its length field says; the bytes after the stated length are left
  // out of the result. A shorter one is refused, since the copy below would run past its end.
  if (file.size() < 7 + length)
    throw BuildError("length field " + std::to_string(length) + " but only " +
                     std::to_string(file.size() - 7) + " data bytes");
  return {file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(length)};
}

std::vector<std::uint8_t> EncodeBank(int n, int k, std::span<const std::optional<Block>> slots) {
  // The bounds n and k are the highest indices, hence the + 1 on both. With n = 99 and k = 3 a
  // slot has 200 bytes and the bank 800.
  const std::size_t slotBytes = 2 * static_cast<std::size_t>(n + 1);
  const std::size_t total = slotBytes * static_cast<std::size_t>(k + 1);
  if (total > kMaxData)
    throw BuildError("a bank of " + std::to_string(k + 1) + " slots of " + std::to_string(n + 1) +
                     " integers is " + std::to_string(total) + " bytes, over 65535");
  std::vector<std::uint8_t> out(total, 0);
  for (std::size_t s = 0; s < slots.size(); ++s) {
    // The index in the span is the slot number. Absent entries are skipped before the range test,
    // so a span longer than k + 1 is refused only if a block is present past k.
    if (!slots[s]) continue;
    if (s > static_cast<std::size_t>(k))
      throw BuildError("slot " + std::to_string(s) + " beyond k " + std::to_string(k));
    const auto bytes = EncodeBlock(*slots[s]);
    // A block larger than its slot would run into the next one, so it is refused here; a smaller
    // one leaves the rest of the slot 0.
    if (bytes.size() > slotBytes)
      throw BuildError("slot " + std::to_string(s) + ": block of " +
                       SizeText(slots[s]->width, slots[s]->height) + " takes " +
                       std::to_string(bytes.size()) + " bytes, the slot holds " + std::to_string(slotBytes));
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(s * slotBytes));
  }
  return out;
}

std::vector<Block> DecodeBank(std::span<const std::uint8_t> data, int n, int k) {
  const std::size_t slotBytes = 2 * static_cast<std::size_t>(n + 1);
  if (data.size() > slotBytes * static_cast<std::size_t>(k + 1))
    throw BuildError(std::to_string(data.size()) + " data bytes exceed the bank's " +
                     std::to_string(slotBytes * static_cast<std::size_t>(k + 1)));
  // Data shorter than the bank is allowed: it is copied over zeros, so slots it does not reach
  // decode as 0x0 blocks.
  std::vector<std::uint8_t> bank(slotBytes * static_cast<std::size_t>(k + 1), 0);
  std::copy(data.begin(), data.end(), bank.begin());
  std::vector<Block> blocks;
  // Adds a block for empty slots too, so the position in the result equals the slot number.
  for (int s = 0; s <= k; ++s) {
    const auto slot = std::span(bank).subspan(static_cast<std::size_t>(s) * slotBytes, slotBytes);
    try {
      blocks.push_back(DecodeBlock(slot));
    } catch (const BuildError& e) {
      // DecodeBlock does not know which slot it was given, so its message is rethrown with the
      // slot number and capacity added.
      throw BuildError("slot " + std::to_string(s) + ": " + e.what() + " (the slot holds " +
                       std::to_string(slotBytes) + ")");
    }
  }
  return blocks;
}

std::vector<std::uint8_t> EncodeTextPicture(const Block& block) {
  std::string text;
  auto line = [&](std::string_view s) {
    // Appended as a single char, since a string literal holding just NUL would count as empty and
    // add nothing.
    text += '\0';
    text += s;
    text += "\r\n";
  };
  line(kTextPictureHeader);
  line(" " + std::to_string(block.width));
  line(" " + std::to_string(block.height));
  for (int y = 0; y < block.height; ++y) {
    std::string row;
    // Colours 0..15 become the letters 'd' to 's', so no pixel can be mistaken for a blank, a NUL
    // or a line end when the file is read back.
    for (int x = 0; x < block.width; ++x) row += static_cast<char>(100 + block.At(x, y));
    line(row);
  }
  return {text.begin(), text.end()};
}

Block DecodeTextPicture(std::span<const std::uint8_t> file) {
  std::vector<std::string> lines;
  std::string cur;
  // True until the line has its first kept character. Leading blanks are dropped while it holds,
  // which turns " 64" into "64".
  bool atStart = true;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const char c = static_cast<char>(file[i]);
    // CR ends a line, and an LF right after it is swallowed. NULs are dropped wherever they stand.
    // Text after the last CR never reaches the list, so a final row without a line end counts as
    // missing.
    if (c == '\r') {
      lines.push_back(cur);
      cur.clear();
      atStart = true;
      if (i + 1 < file.size() && file[i + 1] == '\n') ++i;
    } else if (c == '\0') {
    } else if (c == ' ' && atStart) {
    } else {
      cur += c;
      atStart = false;
    }
  }
  if (lines.size() < 3 || lines[0] != kTextPictureHeader) throw BuildError("no text picture header");
  Block b;
  b.width = std::stoi(lines[1]);
  b.height = std::stoi(lines[2]);
  // The sign is tested first, because a negative height cast to size_t would become a huge number.
  // Lines after the last row are ignored.
  if (b.width < 0 || b.height < 0 || lines.size() < 3 + static_cast<std::size_t>(b.height))
    throw BuildError("fewer rows than its height " + std::to_string(b.height));
  b.colours.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
  for (int y = 0; y < b.height; ++y) {
    const std::string& row = lines[3 + static_cast<std::size_t>(y)];
    // Only a row that is too short is refused; characters past the width are not read.
    if (row.size() < static_cast<std::size_t>(b.width))
      throw BuildError("row " + std::to_string(y) + " holds " + std::to_string(row.size()) + " of " +
                       std::to_string(b.width) + " pixels");
    for (int x = 0; x < b.width; ++x) {
      // Read as an unsigned byte, so values above 127 end up over 15 and are refused along with
      // those below 'd'.
      const int c = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]) - 100;
      if (c < 0 || c > 15) throw BuildError("row " + std::to_string(y) + " has a character outside d..s");
      b.colours[static_cast<std::size_t>(y * b.width + x)] = static_cast<std::uint8_t>(c);
    }
  }
  return b;
}

const FileLimits* FindLimits(std::string_view name) {
  for (const auto& l : Limits())
    if (SameName(l.name, name)) return &l;
  return nullptr;
}

std::span<const FileLimits> AllLimits() {
  return Limits();
}

std::span<const NamedPalette> AllPalettes() {
  return kPalettes;
}

const Palette16* FindPalette(std::string_view name) {
  for (const auto& p : kPalettes)
    if (p.name == name) return &p.colours;
  return nullptr;
}

std::vector<std::string> CheckDataFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::vector<std::string> out;
  const std::string file(name);
  const FileLimits* lim = FindLimits(name);
  // With no limits there is nothing to check against, so the unknown name is the only fault
  // reported.
  if (!lim) return {file + ": not a file the game opens"};
  try {
    switch (lim->kind) {
      case FileKind::Font: {
        const std::size_t need = lim->fontBytes;
        // A font is judged by length alone, and extra bytes are accepted.
        if (bytes.size() < need)
          out.push_back(file + ": " + std::to_string(bytes.size()) + " bytes, a font needs " +
                        std::to_string(need));
        break;
      }
      case FileKind::TextPicture: {
        const Block b = DecodeTextPicture(bytes);
        CheckBlockSize(*lim, b, file, out);
        CheckContent(*lim, b, file, out);
        break;
      }
      case FileKind::Picture: {
        const auto data = MemoryImageData(bytes);
        const Block b = DecodeBlock(data);
        // DecodeBlock tolerates trailing bytes, so a picture, whose data must be exactly one
        // block, has its length compared here.
        if (BlockBytes(b.width, b.height) != data.size())
          out.push_back(file + ": data of " + std::to_string(data.size()) + " bytes for a block of " +
                        std::to_string(BlockBytes(b.width, b.height)));
        CheckBlockSize(*lim, b, file, out);
        CheckContent(*lim, b, file, out);
        break;
      }
      case FileKind::Bank: {
        const auto data = MemoryImageData(bytes);
        const auto blocks = DecodeBank(data, lim->n, lim->k);
        // Slot 0 is decoded but not judged. The loop needs lastSlot to be no greater than k, as
        // the result holds k + 1 blocks.
        for (int s = 1; s <= lim->lastSlot; ++s) {
          const std::string where = file + " slot " + std::to_string(s);
          CheckBlockSize(*lim, blocks[static_cast<std::size_t>(s)], where, out);
          // An empty slot has already been reported by CheckBlockSize, and it has no edge columns
          // for the content rules to read.
          if (blocks[static_cast<std::size_t>(s)].width > 0)
            CheckContent(*lim, blocks[static_cast<std::size_t>(s)], where, out);
        }
        break;
      }
    }
  } catch (const BuildError& e) {
    // A decoding fault leaves no block to judge, so its message becomes a line of the result
    // instead of leaving the function.
    out.push_back(file + ": " + e.what());
  }
  return out;
}

}  // namespace ri3::data
