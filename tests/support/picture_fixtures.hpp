#pragma once
// Small picture, bank and text-picture files built byte by byte for tests and seed corpora.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ri3::test {

using Bytes = std::vector<std::uint8_t>;

inline void PutWord(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// A planar block of w x h pixels whose colour at (c, r) is colour(c, r); padding bits are set to padBits.
inline Bytes EncodeBlock(int w, int h, const std::function<int(int, int)>& colour, bool padBits = false) {
  Bytes b;
  PutWord(b, static_cast<unsigned>(w));
  PutWord(b, static_cast<unsigned>(h));
  const int stride = (w + 7) / 8;
  for (int r = 0; r < h; ++r)
    for (int plane = 0; plane < 4; ++plane)
      for (int j = 0; j < stride; ++j) {
        unsigned byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          const int c = j * 8 + bit;
          const bool on = c < w ? ((colour(c, r) >> plane) & 1) != 0 : padBits;
          if (on) byte |= 0x80u >> bit;
        }
        b.push_back(static_cast<std::uint8_t>(byte));
      }
  return b;
}

// A memory-image file: FDh, segment, offset, the length field (the data's size unless given), the data.
inline Bytes MemoryImage(const Bytes& data, long lengthField = -1, unsigned segment = 0xA000,
                         unsigned offset = 0) {
  Bytes b{0xFD};
  PutWord(b, segment);
  PutWord(b, offset);
  PutWord(b, static_cast<unsigned>(lengthField < 0 ? static_cast<long>(data.size()) : lengthField));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A text-picture file: every line begins with NUL and ends in CR LF.
inline std::string TextPictureFile(const std::vector<std::string>& lines,
                                   const std::string& header = "Picture for TARVO+.\x1b") {
  std::string out;
  auto line = [&](const std::string& text) { out += std::string(1, '\0') + text + "\r\n"; };
  line(header);
  for (const auto& l : lines) line(l);
  return out;
}

inline std::string AsString(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

}  // namespace ri3::test
