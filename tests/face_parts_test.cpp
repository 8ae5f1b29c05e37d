// The built face parts of boards 2-6 and their carousel pictures: sizes, masks against sprites, where the
// blocks land, and how the parts sit on the faces the face shape board can make.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/display.hpp"
#include "gfx/image_files.hpp"
#include "scenes/face_composition.hpp"
#include "scenes/selection_board.hpp"
#include "tests/support/outline_model.hpp"
#include "tools/face_preview.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> colours;
  int At(int x, int y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Picture&) const = default;
};

// Slot `slot` of a built bank of bounds (0..n, 0..k), decoded from its planes.
Picture BuiltBlock(const std::string& file, int n, int k, int slot) {
  std::ifstream in(fs::path(RI3_DATA_DIR) / file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  SpriteBank bank(n, k);
  LoadMemoryImage(file, bytes, bank.bytes());  // refuses a file longer than the bank
  const ImageBlock block = ParseImageBlock(bank.Slot(slot), file);
  Picture picture{block.width, block.height, {}};
  for (int y = 0; y < block.height; ++y)
    for (int x = 0; x < block.width; ++x) {
      int colour = 0;
      for (int plane = 0; plane < 4; ++plane) {
        const std::uint8_t byte =
            block.rows[static_cast<std::size_t>((y * 4 + plane) * block.stride + x / 8)];
        colour |= ((byte >> (7 - x % 8)) & 1) << plane;
      }
      picture.colours.push_back(static_cast<std::uint8_t>(colour));
    }
  return picture;
}

Picture Part(const std::string& file, int slot) {
  return BuiltBlock(file, kPartBankN, kPartBankK, slot);
}

// A mask and the sprites drawn with it, and where the result scene puts them.
struct PartLayer {
  std::string mask;
  std::vector<std::string> sprites;
  int x, y, width, height;
};

const std::vector<PartLayer> kLayers = {
    {"DATA1.BSP", {"DATA1.SPR"}, 286, 179, 68, 96},                 // hair behind
    {"DATA2.BSP", {"DATA2A.SPR", "DATA2B.SPR"}, 286, 179, 68, 96},  // fringe
    {"DATA3.BSP", {"DATA3A.SPR", "DATA3B.SPR"}, 286, 179, 68, 96},  // eyes
    {"DATA4.BSP", {"DATA4.SPR"}, 286, 179, 68, 96},                 // nose
    {"DATA5.BSP", {"DATA5.SPR"}, 286, 205, 68, 70},                 // mouth
    {"DATA6A.BSP", {"DATA6A.SPR"}, 286, 182, 68, 93},               // glasses
    {"DATA6B.BSP", {"DATA6B.SPR"}, 286, 182, 68, 93},               // ornaments
};

const PartLayer& Layer(const std::string& mask) {
  for (const PartLayer& layer : kLayers)
    if (layer.mask == mask) return layer;
  throw std::logic_error(mask);
}

int OpaqueCount(const Picture& mask) {
  int count = 0;
  for (std::uint8_t m : mask.colours) count += m == 0;
  return count;
}

TEST(FaceParts, MasksAndSpritesAgreeInEverySlot) {
  for (const PartLayer& layer : kLayers) {
    for (int slot = 1; slot <= 5; ++slot) {
      SCOPED_TRACE(layer.mask + " slot " + std::to_string(slot));
      const Picture mask = Part(layer.mask, slot);
      ASSERT_EQ(mask.width, layer.width);
      ASSERT_EQ(mask.height, layer.height);
      for (std::uint8_t m : mask.colours) ASSERT_TRUE(m == 0 || m == 15) << int{m};
      for (const std::string& spriteFile : layer.sprites) {
        const Picture sprite = Part(spriteFile, slot);
        ASSERT_EQ(sprite.width, mask.width) << spriteFile;
        ASSERT_EQ(sprite.height, mask.height) << spriteFile;
        int leaks = 0;
        for (std::size_t i = 0; i < mask.colours.size(); ++i)
          leaks += mask.colours[i] == 15 && sprite.colours[i] != 0;
        EXPECT_EQ(leaks, 0) << spriteFile << ": sprite pixels where the mask is transparent";
      }
      // Choice 5 of the extras is never drawn and holds nothing; every other slot shows a part.
      const bool nothing = slot == 5 && layer.mask.starts_with("DATA6");
      if (nothing)
        EXPECT_EQ(OpaqueCount(mask), 0);
      else
        EXPECT_GT(OpaqueCount(mask), 20);
    }
  }
}

TEST(FaceParts, VariantsDifferInEverySlot) {
  for (const auto& [a, b] : {std::pair{"DATA2A.SPR", "DATA2B.SPR"}, std::pair{"DATA3A.SPR", "DATA3B.SPR"}})
    for (int slot = 1; slot <= 5; ++slot) EXPECT_NE(Part(a, slot), Part(b, slot)) << a << " slot " << slot;
  for (int slot = 1; slot <= 4; ++slot) EXPECT_NE(Part("DATA6A.BSP", slot), Part("DATA6B.BSP", slot)) << slot;
}

TEST(FaceParts, EveryBlockLiesInsideTheSmoothedFaceArea) {
  // The smoothing covers x 282..380, y 174..274; a part drawn outside it would keep hard pixel edges.
  for (const PartLayer& layer : kLayers) {
    EXPECT_GE(layer.x, 282) << layer.mask;
    EXPECT_GE(layer.y, 174) << layer.mask;
    EXPECT_LE(layer.x + layer.width - 1, 380) << layer.mask;
    EXPECT_LE(layer.y + layer.height - 1, 274) << layer.mask;
  }
}

// The faces at the corners of the face shape board's ranges (half-widths at rows 221, 241, 251).
const std::vector<FaceMeasures> kFaces = {
    {0, 20, 16, 9}, {0, 24, 21, 18}, {0, 24, 16, 9}, {0, 20, 21, 18}, {0, 21, 19, 14}};

TEST(FaceParts, ProfileFollowsTheMeasures) {
  for (const FaceMeasures& m : kFaces) {
    const std::array<int, 61> profile = tools::MeasureFaceProfile(m);
    EXPECT_EQ(profile, test::ModelProfile({m[1], m[2], m[3]})) << m[1] << "," << m[2] << "," << m[3];
    for (int row = 0; row <= 10; ++row) EXPECT_EQ(profile[static_cast<std::size_t>(row)], 23) << row;
    EXPECT_EQ(profile[20], m[1]);
    EXPECT_EQ(profile[40], m[2]);
    EXPECT_EQ(profile[50], m[3]);
    EXPECT_EQ(profile[60], 0);  // the chin stroke crosses the centre column
  }
}

TEST(FaceParts, EyesNoseAndMouthSitOnEveryFace) {
  auto display = std::make_unique<Display>();
  for (const FaceMeasures& m : kFaces) {
    tools::DrawShadedFace(*display, m);
    for (const char* maskFile : {"DATA3.BSP", "DATA4.BSP", "DATA5.BSP"}) {
      const PartLayer& layer = Layer(maskFile);
      for (int slot = 1; slot <= 5; ++slot) {
        const Picture mask = Part(maskFile, slot);
        int offFace = 0;
        for (int y = 0; y < mask.height; ++y)
          for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y) == 0) {
              // The pixel and its neighbours left and right lie on the face: no feature touches the rim.
              const int sx = layer.x + x, sy = layer.y + y;
              offFace += display->GetPixel(sx - 1, sy) == 0 || display->GetPixel(sx, sy) == 0 ||
                         display->GetPixel(sx + 1, sy) == 0;
            }
        EXPECT_EQ(offFace, 0) << maskFile << " slot " << slot << " on the face " << m[1] << "," << m[2] << ","
                              << m[3];
      }
    }
  }
}

TEST(FaceParts, FringeHidesNoOtherPart) {
  // The fringe is drawn last; wherever it is opaque, eyes, nose, mouth or extras beneath would vanish.
  const PartLayer& fringe = Layer("DATA2.BSP");
  for (const char* maskFile : {"DATA3.BSP", "DATA4.BSP", "DATA5.BSP", "DATA6A.BSP", "DATA6B.BSP"}) {
    const PartLayer& layer = Layer(maskFile);
    for (int slot = 1; slot <= 5; ++slot) {
      const Picture part = Part(maskFile, slot);
      for (int fringeSlot = 1; fringeSlot <= 5; ++fringeSlot) {
        const Picture mask = Part("DATA2.BSP", fringeSlot);
        int hidden = 0;
        for (int y = 0; y < part.height; ++y)
          for (int x = 0; x < part.width; ++x) {
            // The same screen pixel in the fringe's block.
            const int fx = layer.x + x - fringe.x, fy = layer.y + y - fringe.y;
            hidden += part.At(x, y) == 0 && fy >= 0 && fy < mask.height && mask.At(fx, fy) == 0;
          }
        EXPECT_EQ(hidden, 0) << "fringe " << fringeSlot << " over " << maskFile << " slot " << slot;
      }
    }
  }
}

TEST(CarouselPictures, FiveDistinctWindowFillingPicturesPerBoard) {
  for (int board = 2; board <= 6; ++board) {
    std::vector<Picture> side, centre;
    const SelectionBoard& b = kSelectionBoards[static_cast<std::size_t>(board - 2)];
    for (int slot = 1; slot <= 5; ++slot) {
      SCOPED_TRACE("board " + std::to_string(board) + " slot " + std::to_string(slot));
      side.push_back(BuiltBlock(std::string(b.side.name), b.side.n, b.side.k, slot));
      centre.push_back(BuiltBlock(std::string(b.centre.name), b.centre.n, b.centre.k, slot));
      // Side pictures fill the 75 x 90 windows and the tray slot; the middle one may be 77 wide.
      EXPECT_EQ(side.back().width, 75);
      EXPECT_EQ(side.back().height, 90);
      EXPECT_GE(centre.back().width, 75);
      EXPECT_LE(centre.back().width, 77);
      EXPECT_EQ(centre.back().height, 90);
      EXPECT_NE(side.back(), centre.back()) << "the middle choice is highlighted";
    }
    for (std::size_t i = 0; i < 5; ++i)
      for (std::size_t j = i + 1; j < 5; ++j) {
        EXPECT_NE(side[i], side[j]) << "board " << board << ": choices " << i + 1 << " and " << j + 1;
        EXPECT_NE(centre[i], centre[j]) << "board " << board << ": choices " << i + 1 << " and " << j + 1;
      }
  }
}

}  // namespace
}  // namespace ri3
