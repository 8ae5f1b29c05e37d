// The built pictures of the opening and closing scenes: every block fits its bank slot and the screen where
// the scenes draw it, and keeps the colour rules the scenes rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "gfx/image_files.hpp"
#include "scenes/face_evaluation.hpp"
#include "scenes/logo_intro.hpp"
#include "scenes/result_scene.hpp"
#include "scenes/shaded_face.hpp"
#include "tests/support/run_game.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> FileBytes(const std::string& name) {
  const std::string s = test::ReadFile(fs::path(RI3_DATA_DIR) / name);
  return {s.begin(), s.end()};
}

// The colours of a block, row by row.
struct Pixels {
  int width = 0, height = 0;
  std::vector<int> colour;
  int at(int c, int r) const { return colour[static_cast<std::size_t>(r * width + c)]; }
  bool operator==(const Pixels&) const = default;
};

Pixels Decode(const ImageBlock& b) {
  Pixels p{b.width, b.height, std::vector<int>(static_cast<std::size_t>(b.width * b.height))};
  for (int r = 0; r < b.height; ++r)
    for (int c = 0; c < b.width; ++c) {
      int v = 0;
      for (int plane = 0; plane < 4; ++plane) {
        const auto byte = b.rows[static_cast<std::size_t>((r * 4 + plane) * b.stride + c / 8)];
        v |= ((byte >> (7 - c % 8)) & 1) << plane;
      }
      p.colour[static_cast<std::size_t>(r * b.width + c)] = v;
    }
  return p;
}

// The blocks of slots 1..k of a bank as its scene declares it, loaded as the scenes load them; a block that
// claims more than its slot holds throws.
std::vector<Pixels> BankFrames(const BankFormat& format) {
  const std::string name(format.name);
  SpriteBank bank(format);
  LoadMemoryImage(name, FileBytes(name), bank.bytes());
  std::vector<Pixels> frames;
  for (int slot = 1; slot <= format.k; ++slot)
    frames.push_back(Decode(ParseImageBlock(bank.Slot(slot), name + " slot " + std::to_string(slot))));
  return frames;
}

Pixels Picture(const std::string& name) {
  const auto bytes = FileBytes(name);
  std::vector<std::uint8_t> data(bytes.size() - kImageHeaderSize);
  LoadMemoryImage(name, bytes, data);
  return Decode(ParseImageBlock(data, name));
}

struct BankCase {
  BankFormat bank;  // the largest block the scene's place allows, or the one size it takes
  int x, y, lastX;  // where it is drawn; lastX > x for a block that moves right
};

// Places from the scenes: the face screen's bands and opening, the ring over the face, the click loop at
// (500 + h, 340) for h up to 23, the grade picture at (50, 50).
const BankCase kBanks[] = {
    {kBandBank, 0, 452, 0},         {kOpeningFirst, 80, 50, 80},    {kOpeningSecond, 80, 50, 80},
    {kCircleBank, 276, 180, 276},   {kLoopBanks[0], 500, 340, 523}, {kLoopBanks[1], 500, 340, 523},
    {kLoopBanks[2], 500, 340, 523}, {kLoopBanks[3], 500, 340, 523}, {kGradeBanks[0], 50, 50, 50},
    {kGradeBanks[1], 50, 50, 50},   {kGradeBanks[2], 50, 50, 50},   {kGradeBanks[3], 50, 50, 50},
    {kGradeBanks[4], 50, 50, 50},
};

TEST(SceneArt, EveryBankFrameFitsItsSlotAndItsPlace) {
  for (const BankCase& c : kBanks) {
    SCOPED_TRACE(std::string(c.bank.name));
    std::vector<Pixels> frames;
    ASSERT_NO_THROW(frames = BankFrames(c.bank));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("slot " + std::to_string(i + 1));
      const Pixels& f = frames[i];
      EXPECT_GT(f.width, 0);
      EXPECT_GT(f.height, 0);
      EXPECT_LE(f.width, c.bank.width);
      EXPECT_LE(f.height, c.bank.height);
      if (!c.bank.atMost) {
        EXPECT_EQ(std::pair(f.width, f.height), std::pair(c.bank.width, c.bank.height));
      }
      EXPECT_LE(c.lastX + f.width, 640);
      EXPECT_LE(c.y + f.height, 480);
    }
  }
}

TEST(SceneArt, PicturesFitTheirPlaces) {
  struct Case {
    PictureFormat picture;
    int x, y;
  };
  for (const Case& c : {Case{kLogoPicture, 175, 200}, Case{kEmblem, 425, 435}}) {
    const std::string file(c.picture.name);
    SCOPED_TRACE(file);
    const Pixels p = Picture(file);
    EXPECT_GT(p.width * p.height, 0);
    EXPECT_LE(p.width, c.picture.width);
    EXPECT_LE(p.height, c.picture.height);
    // The credits' innermost frame runs along column 630 and row 470; the emblem stays inside it.
    if (file == kEmblem.name) {
      EXPECT_LT(c.x + p.width - 1, 630);
      EXPECT_LT(c.y + p.height - 1, 470);
    }
  }
}

// The loop's block moves one pixel a frame and leaves its edge column behind: the left one going right,
// the right one coming back.
TEST(SceneArt, ClickLoopFramesHaveBlackEdgeColumns) {
  for (const BankCase& c : kBanks) {
    const std::string file(c.bank.name);
    if (c.lastX == c.x) continue;
    const auto frames = BankFrames(c.bank);
    for (std::size_t i = 0; i < frames.size(); ++i)
      for (int r = 0; r < frames[i].height; ++r) {
        ASSERT_EQ(frames[i].at(0, r), 0) << file << " slot " << i + 1 << " row " << r;
        ASSERT_EQ(frames[i].at(frames[i].width - 1, r), 0) << file << " slot " << i + 1 << " row " << r;
      }
  }
}

// The emblem appears only through colour 5, which rises from black while every other colour is already
// set: any other colour would show before it, and a blank emblem would never show.
TEST(SceneArt, EmblemUsesOnlyBlackAndColourFive) {
  const Pixels p = Picture(std::string(kEmblem.name));
  const std::set<int> used(p.colour.begin(), p.colour.end());
  EXPECT_EQ(used, (std::set<int>{0, 5}));
}

// The logo lies on the band of colour 1; an edge pixel of another colour would show the block's outline.
TEST(SceneArt, LogoEdgesMatchTheBand) {
  const Pixels p = Picture(std::string(kLogoPicture.name));
  for (int c = 0; c < p.width; ++c) {
    EXPECT_EQ(p.at(c, 0), 1) << "column " << c;
    EXPECT_EQ(p.at(c, p.height - 1), 1) << "column " << c;
  }
  for (int r = 0; r < p.height; ++r) {
    EXPECT_EQ(p.at(0, r), 1) << "row " << r;
    EXPECT_EQ(p.at(p.width - 1, r), 1) << "row " << r;
  }
  const std::set<int> used(p.colour.begin(), p.colour.end());
  EXPECT_GE(used.size(), 8u) << "the flare needs the blue ramp";
}

// Slot 1 is drawn with And, slot 2 with Xor: where the mask keeps the screen (15) the picture must be 0,
// and the face under the ring's centre (317, 220) must show through.
TEST(SceneArt, RingMaskAndPictureAgree) {
  const auto f = BankFrames(kCircleBank);
  const Pixels& mask = f[0];
  const Pixels& pic = f[1];
  int opaque = 0;
  for (int r = 0; r < mask.height; ++r)
    for (int c = 0; c < mask.width; ++c) {
      const int m = mask.at(c, r);
      ASSERT_TRUE(m == 0 || m == 15) << "(" << c << ", " << r << ")";
      if (m == 15) {
        ASSERT_EQ(pic.at(c, r), 0) << "(" << c << ", " << r << ")";
      }
      opaque += m == 0 ? 1 : 0;
    }
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(mask.at(317 - 276, 220 - 180), 15);
  EXPECT_EQ(mask.at(320 - 276, 230 - 180), 15);
}

// The five verdicts and the two band variants must be told apart on the screen.
TEST(SceneArt, VariantsDiffer) {
  std::vector<Pixels> verdicts;
  for (const BankFormat& grade : kGradeBanks) verdicts.push_back(BankFrames(grade).back());
  for (std::size_t i = 0; i < verdicts.size(); ++i)
    for (std::size_t j = i + 1; j < verdicts.size(); ++j)
      EXPECT_FALSE(verdicts[i] == verdicts[j]) << "grades " << i + 1 << " and " << j + 1;
  const auto bands = BankFrames(kBandBank);
  EXPECT_FALSE(bands[0] == bands[1]);
}

}  // namespace
}  // namespace ri3
