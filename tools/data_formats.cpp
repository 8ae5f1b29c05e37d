#include "tools/data_formats.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace ri3::data {
namespace {

constexpr std::string_view kTextPictureHeader = "Picture for TARVO+.\x1b";
constexpr std::size_t kMaxData = 65535;

int Word(std::span<const std::uint8_t> d, std::size_t at) {
  return d[at] | (d[at + 1] << 8);
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, int value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

using K = FileKind;
// Sizes and places of every data file, as the game opens and draws them.
constexpr std::array kLimits = {
    FileLimits{"LOGO.SPR", K::Picture, 0, 0, 290, 74, true, 0, "S2", 175, 200},
    FileLimits{"MV3.SPR", K::Picture, 0, 0, 412, 70, true, 0, "S3 BOARD", 114, 25},
    FileLimits{"BACK.SPR", K::Picture, 0, 0, 95, 93, false, 0, "BOARD", 35, 100},
    FileLimits{"BOARD0.SPR", K::Bank, 5152, 5, 85, 130, false, 5, "BOARD"},
    FileLimits{"BOARD1.SPR", K::Picture, 0, 0, 200, 168, false, 0, "BOARD", 220, 160},
    FileLimits{"BOARD1a.SPR", K::Picture, 0, 0, 120, 120, false, 0, "BOARD", 225, 183},
    FileLimits{"BOARD1b.SPR", K::Bank, 452, 6, 32, 26, false, 4, "BOARD"},
    FileLimits{"BOARD1c.SPR", K::Picture, 0, 0, 66, 17, false, 0, "BOARD", 402, 279},
    FileLimits{"BOARD1X.SPR", K::TextPicture, 0, 0, 200, 168, false, 0, "BOARD", 220, 160},
    FileLimits{"BOARD2.SPR", K::Picture, 0, 0, 308, 117, false, 0, "BOARD", 168, 183},
    FileLimits{"BOARD3.SPR", K::Picture, 0, 0, 308, 117, false, 0, "BOARD", 168, 183},
    FileLimits{"BOARD4.SPR", K::Picture, 0, 0, 308, 117, false, 0, "BOARD", 168, 183},
    FileLimits{"BOARD5.SPR", K::Picture, 0, 0, 308, 117, false, 0, "BOARD", 168, 183},
    FileLimits{"BOARD6.SPR", K::Picture, 0, 0, 308, 117, false, 0, "BOARD", 168, 183},
    FileLimits{"BOARD2A.SPR", K::Bank, 3244, 5, 75, 90, false, 5, "BOARD"},
    FileLimits{"BOARD3A.SPR", K::Bank, 3244, 5, 75, 90, false, 5, "BOARD"},
    FileLimits{"BOARD4A.SPR", K::Bank, 3244, 5, 75, 90, false, 5, "BOARD"},
    FileLimits{"BOARD5A.SPR", K::Bank, 3244, 5, 75, 90, false, 5, "BOARD"},
    FileLimits{"BOARD6A.SPR", K::Bank, 3244, 5, 75, 90, false, 5, "BOARD"},
    FileLimits{"BOARD2B.SPR", K::Bank, 3244, 5, 77, 90, true, 5, "BOARD"},
    FileLimits{"BOARD3B.SPR", K::Bank, 3244, 5, 77, 90, true, 5, "BOARD"},
    FileLimits{"BOARD4B.SPR", K::Bank, 3244, 5, 77, 90, true, 5, "BOARD"},
    FileLimits{"BOARD5B.SPR", K::Bank, 3244, 5, 77, 90, true, 5, "BOARD"},
    FileLimits{"BOARD6B.SPR", K::Bank, 3244, 5, 77, 90, true, 5, "BOARD"},
    FileLimits{"BOARD2C.SPR", K::Bank, 616, 2, 66, 18, false, 2, "BOARD"},
    FileLimits{"BOARD3C.SPR", K::Bank, 616, 2, 66, 18, false, 2, "BOARD"},
    FileLimits{"BOARD6C.SPR", K::Bank, 616, 2, 66, 18, false, 2, "BOARD"},
    FileLimits{"BOARD2D.SPR", K::Bank, 452, 4, 33, 29, false, 4, "BOARD"},
    FileLimits{"BOARD2X.SPR", K::TextPicture, 0, 0, 308, 117, false, 0, "BOARD", 168, 183},
    FileLimits{"LINE.SPR", K::Bank, 8644, 2, 640, 28, false, 2, "S4"},
    FileLimits{"ANI1.SPR", K::Bank, 6244, 4, 208, 61, false, 4, "S4"},
    FileLimits{"ANI2.SPR", K::Bank, 6244, 4, 208, 61, false, 4, "S4"},
    FileLimits{"DATA1.BSP", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA1.SPR", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA2.BSP", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA2A.SPR", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA2B.SPR", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA3.BSP", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA3A.SPR", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA3B.SPR", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA4.BSP", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA4.SPR", K::Bank, 3172, 5, 68, 96, false, 5, "S4"},
    FileLimits{"DATA5.BSP", K::Bank, 3172, 5, 68, 70, false, 5, "S4"},
    FileLimits{"DATA5.SPR", K::Bank, 3172, 5, 68, 70, false, 5, "S4"},
    FileLimits{"DATA6A.BSP", K::Bank, 3172, 5, 68, 93, false, 4, "S4"},
    FileLimits{"DATA6A.SPR", K::Bank, 3172, 5, 68, 93, false, 4, "S4"},
    FileLimits{"DATA6B.BSP", K::Bank, 3172, 5, 68, 93, false, 4, "S4"},
    FileLimits{"DATA6B.SPR", K::Bank, 3172, 5, 68, 93, false, 4, "S4"},
    FileLimits{"CIRCLE.SPR", K::Bank, 4132, 2, 83, 81, false, 2, "S4"},
    FileLimits{"ANI3.SPR", K::Bank, 4612, 6, 100, 110, true, 6, "S4"},
    FileLimits{"ANI4.SPR", K::Bank, 4612, 6, 100, 110, true, 6, "S4"},
    FileLimits{"ANI5.SPR", K::Bank, 4612, 6, 100, 110, true, 6, "S4"},
    FileLimits{"ANI6.SPR", K::Bank, 4612, 5, 100, 110, true, 5, "S4"},
    FileLimits{"LVA.SPR", K::Bank, 2200, 5, 96, 61, true, 5, "S4"},
    FileLimits{"LVB.SPR", K::Bank, 2200, 5, 96, 61, true, 5, "S4"},
    FileLimits{"LVC.SPR", K::Bank, 2200, 5, 96, 61, true, 5, "S4"},
    FileLimits{"LVD.SPR", K::Bank, 2200, 5, 96, 61, true, 5, "S4"},
    FileLimits{"LVE.SPR", K::Bank, 2200, 5, 96, 61, true, 5, "S4"},
    FileLimits{"QOLM.SPR", K::Picture, 0, 0, 205, 35, true, 0, "CREDITS", 425, 435},
    FileLimits{"HANGUL.FNT", K::Font, 0, 0, 0, 0, false, 0, ""},
    FileLimits{"ENGLISH.FNT", K::Font, 0, 0, 0, 0, false, 0, ""},
};

std::string SizeText(int w, int h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

void CheckBlockSize(const FileLimits& lim, const Block& b, const std::string& where,
                    std::vector<std::string>& out) {
  const bool fits = lim.atMost ? (b.width <= lim.width && b.height <= lim.height)
                               : (b.width == lim.width && b.height == lim.height);
  if (!fits)
    out.push_back(where + " is " + SizeText(b.width, b.height) + ", must be " +
                  (lim.atMost ? "at most " : "") + SizeText(lim.width, lim.height));
  if (b.width == 0 || b.height == 0) out.push_back(where + " is empty");
}

// The rules that go beyond size: where a picture's content meets what the game does with it.
void CheckContent(const FileLimits& lim, const Block& b, const std::string& where,
                  std::vector<std::string>& out) {
  const std::string name(lim.name);
  if (name == "BOARD1.SPR" || name == "BOARD1a.SPR") {
    // The face shape board measures its outline by scanning this screen rectangle for colour 14.
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const int sx = lim.drawX + x, sy = lim.drawY + y;
        if (sx >= 285 && sx <= 345 && sy >= 223 && sy <= 283 && b.At(x, y) == 14) {
          out.push_back(where + " has colour 14 at screen (" + std::to_string(sx) + ", " +
                        std::to_string(sy) + ") inside the outline scan x 285-345, y 223-283");
          return;
        }
      }
  }
  if (name == "QOLM.SPR") {
    for (std::uint8_t c : b.colours)
      if (c != 0 && c != 5) {
        out.push_back(where + " uses colour " + std::to_string(c) + "; the emblem may use only 0 and 5");
        return;
      }
  }
  if (name.starts_with("ANI") && name != "ANI1.SPR" && name != "ANI2.SPR") {
    // These frames move one pixel a frame and leave their edge columns behind.
    for (int y = 0; y < b.height; ++y)
      if (b.At(0, y) != 0 || b.At(b.width - 1, y) != 0) {
        out.push_back(where + " has a first or last column that is not colour 0 (row " + std::to_string(y) +
                      ")");
        return;
      }
  }
  if (lim.drawX >= 0 && (lim.drawX + b.width > 640 || lim.drawY + b.height > 480))
    out.push_back(where + " drawn at (" + std::to_string(lim.drawX) + ", " + std::to_string(lim.drawY) +
                  ") reaches beyond the screen");
}

}  // namespace

std::size_t BlockBytes(int width, int height) {
  return 4 + 4 * static_cast<std::size_t>((width + 7) / 8) * static_cast<std::size_t>(height);
}

std::vector<std::uint8_t> EncodeBlock(const Block& block) {
  const int strip = (block.width + 7) / 8;
  std::vector<std::uint8_t> out(BlockBytes(block.width, block.height), 0);
  PutWord(out, 0, block.width);
  PutWord(out, 2, block.height);
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      const int c = block.At(x, y);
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
  if (BlockBytes(b.width, b.height) > data.size())
    throw BuildError("block of " + SizeText(b.width, b.height) + " needs " +
                     std::to_string(BlockBytes(b.width, b.height)) + " bytes, only " +
                     std::to_string(data.size()) + " there");
  const int strip = (b.width + 7) / 8;
  b.colours.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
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
  if (file.size() < 7 + length)
    throw BuildError("length field " + std::to_string(length) + " but only " +
                     std::to_string(file.size() - 7) + " data bytes");
  return {file.begin() + 7, file.begin() + 7 + static_cast<std::ptrdiff_t>(length)};
}

std::vector<std::uint8_t> EncodeBank(int n, int k, std::span<const std::optional<Block>> slots) {
  const std::size_t slotBytes = 2 * static_cast<std::size_t>(n + 1);
  const std::size_t total = slotBytes * static_cast<std::size_t>(k + 1);
  if (total > kMaxData)
    throw BuildError("a bank of " + std::to_string(k + 1) + " slots of " + std::to_string(n + 1) +
                     " integers is " + std::to_string(total) + " bytes, over 65535");
  std::vector<std::uint8_t> out(total, 0);
  for (std::size_t s = 0; s < slots.size(); ++s) {
    if (!slots[s]) continue;
    if (s > static_cast<std::size_t>(k))
      throw BuildError("slot " + std::to_string(s) + " beyond k " + std::to_string(k));
    const auto bytes = EncodeBlock(*slots[s]);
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
  std::vector<std::uint8_t> bank(slotBytes * static_cast<std::size_t>(k + 1), 0);
  std::copy(data.begin(), data.end(), bank.begin());
  std::vector<Block> blocks;
  for (int s = 0; s <= k; ++s) {
    const auto slot = std::span(bank).subspan(static_cast<std::size_t>(s) * slotBytes, slotBytes);
    try {
      blocks.push_back(DecodeBlock(slot));
    } catch (const BuildError& e) {
      throw BuildError("slot " + std::to_string(s) + ": " + e.what() + " (the slot holds " +
                       std::to_string(slotBytes) + ")");
    }
  }
  return blocks;
}

std::vector<std::uint8_t> EncodeTextPicture(const Block& block) {
  std::string text;
  auto line = [&](std::string_view s) {
    text += '\0';
    text += s;
    text += "\r\n";
  };
  line(kTextPictureHeader);
  line(" " + std::to_string(block.width));
  line(" " + std::to_string(block.height));
  for (int y = 0; y < block.height; ++y) {
    std::string row;
    for (int x = 0; x < block.width; ++x) row += static_cast<char>(100 + block.At(x, y));
    line(row);
  }
  return {text.begin(), text.end()};
}

Block DecodeTextPicture(std::span<const std::uint8_t> file) {
  std::vector<std::string> lines;
  std::string cur;
  bool atStart = true;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const char c = static_cast<char>(file[i]);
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
  if (b.width < 0 || b.height < 0 || lines.size() < 3 + static_cast<std::size_t>(b.height))
    throw BuildError("fewer rows than its height " + std::to_string(b.height));
  b.colours.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
  for (int y = 0; y < b.height; ++y) {
    const std::string& row = lines[3 + static_cast<std::size_t>(y)];
    if (row.size() < static_cast<std::size_t>(b.width))
      throw BuildError("row " + std::to_string(y) + " holds " + std::to_string(row.size()) + " of " +
                       std::to_string(b.width) + " pixels");
    for (int x = 0; x < b.width; ++x) {
      const int c = static_cast<unsigned char>(row[static_cast<std::size_t>(x)]) - 100;
      if (c < 0 || c > 15) throw BuildError("row " + std::to_string(y) + " has a character outside d..s");
      b.colours[static_cast<std::size_t>(y * b.width + x)] = static_cast<std::uint8_t>(c);
    }
  }
  return b;
}

const FileLimits* FindLimits(std::string_view name) {
  for (const auto& l : kLimits)
    if (SameName(l.name, name)) return &l;
  return nullptr;
}

std::span<const FileLimits> AllLimits() {
  return kLimits;
}

std::vector<std::string> CheckDataFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::vector<std::string> out;
  const std::string file(name);
  const FileLimits* lim = FindLimits(name);
  if (!lim) return {file + ": not a file the game opens"};
  try {
    switch (lim->kind) {
      case FileKind::Font: {
        const std::size_t need = SameName(name, "HANGUL.FNT") ? 11520 : 4096;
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
        for (int s = 1; s <= lim->lastSlot; ++s) {
          const std::string where = file + " slot " + std::to_string(s);
          CheckBlockSize(*lim, blocks[static_cast<std::size_t>(s)], where, out);
          if (blocks[static_cast<std::size_t>(s)].width > 0)
            CheckContent(*lim, blocks[static_cast<std::size_t>(s)], where, out);
        }
        break;
      }
    }
  } catch (const BuildError& e) {
    out.push_back(file + ": " + e.what());
  }
  return out;
}

}  // namespace ri3::data
