#include "tests/shared/fixture_data.hpp"

#include <algorithm>
#include <fstream>
#include <vector>

#include "scenes/face_shape_board.hpp"
#include "tools/data_formats.hpp"

namespace ri3::test {

namespace {

data::Block Solid(int width, int height, int colour) {
  return data::Block{width, height,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(width * height),
                                               static_cast<std::uint8_t>(colour & 15))};
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace

std::string PictureFile(int width, int height, int colour) {
  return AsText(data::EncodeMemoryImage(data::EncodeBlock(Solid(width, height, colour))));
}

std::string BankFile(int n, int k, int width, int height, int colour) {
  const std::size_t slotBytes = static_cast<std::size_t>(n + 1) * 2;
  std::vector<std::uint8_t> bank(slotBytes * static_cast<std::size_t>(k + 1), 0);
  for (int slot = 1; slot <= k; ++slot) {
    const auto block = data::EncodeBlock(Solid(width, height, slot + colour));
    std::copy(block.begin(), block.end(), bank.begin() + static_cast<std::ptrdiff_t>(slotBytes * slot));
  }
  return AsText(data::EncodeMemoryImage(bank));
}

std::string TextPictureFile(int width, int height, int colour) {
  return AsText(data::EncodeTextPicture(Solid(width, height, colour)));
}

void MakeFixtureDataSet(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  // Every file the game opens, with the kind and bank bounds the data-set builder holds it to.
  for (const data::FileLimits& file : data::AllLimits()) {
    const std::filesystem::path path = dir / std::string(file.name);
    switch (file.kind) {
      case data::FileKind::Bank:
        Write(path, BankFile(file.n, file.k, 4, 3, 1));
        break;
      case data::FileKind::Picture:
        // The face shape board's editing area must cover the outline, so that each redraw wipes the one
        // before.
        Write(path, file.name == kFaceShapeArea.name
                        ? PictureFile(kFaceShapeArea.width, kFaceShapeArea.height, 0)
                        : PictureFile(5, 4, 2));
        break;
      case data::FileKind::TextPicture:
        Write(path, TextPictureFile(6, 5, 3));
        break;
      case data::FileKind::Font:
        Write(path, std::string(file.fontBytes, '\0'));  // blank glyphs
        break;
    }
  }
}

}  // namespace ri3::test
