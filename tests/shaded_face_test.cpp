/*
 * Checks the shaded face at two levels: the offset, colour and band helpers with single rows on a
 * bare display, then the whole scene on a data folder with a made-up FACE.DAT. Row n is looked for
 * at y = 200 + n, and a width spreads both ways from x = 320, so the pixel numbers in both groups
 * follow from one layout.
 */
#include "scenes/shaded_face.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "tests/support/scene_data_dir.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

// The columns of profile row 1 that a width sets, as offsets from the centre.
std::set<int> ReachedOffsets(int width) {
  // A new display for each width, so that no pixel of an earlier row is counted.
  Display display;
  display.EnterGraphicsMode();
  DrawProfileRow(display, 1, width);
  std::set<int> reached;
  for (int x = 0; x < kScreenWidth; ++x)
    if (display.GetPixel(x, kFaceTopY + 1) != 0) reached.insert(x - kFaceCentreX);
  return reached;
}

TEST(ShadedFace, ProfileReachesTheColumnsBetweenItsRims) {
  const struct {
    int width;
    // Offsets that no whole-degree angle lands on: 60 times the sine of 13 and 14 degrees is about
    // 13.497 and 14.515, which round to 13 and 15 and skip 14.
    std::set<int> gaps;
  } cases[] = {{0, {}}, {23, {}}, {24, {}}, {59, {}}, {60, {-14, 14}}, {61, {-9, 9}}};
  for (const auto& c : cases) {
    std::set<int> expected;
    for (int x = -c.width; x <= c.width; ++x)
      if (!c.gaps.contains(x)) expected.insert(x);
    EXPECT_EQ(ReachedOffsets(c.width), expected) << "width " << c.width;
  }
}

TEST(ShadedFace, OffsetUsesTheShortPiAndHalvesToEven) {
  EXPECT_EQ(ProfileOffset(24, 30), 12);
  // With an exact pi this would be 11.5 and round to the even 12, so 11 shows that the pi used is
  // short.
  EXPECT_EQ(ProfileOffset(23, 30), 11);  // just below 11.5
  EXPECT_EQ(ProfileOffset(61, -90), -61);
  EXPECT_EQ(ProfileOffset(24, 1), 0);
}

TEST(ShadedFace, RowIsLitFromTheLeft) {
  Display display;
  display.EnterGraphicsMode();
  DrawProfileRow(display, 60, 24);
  EXPECT_EQ(display.GetPixel(296, 260), 14);
  EXPECT_EQ(display.GetPixel(320, 260), 12);
  EXPECT_EQ(display.GetPixel(344, 260), 10);
  // A width of 0 piles every angle on the centre; the last angle, 90, leaves colour 10.
  DrawProfileRow(display, 1, 0);
  EXPECT_EQ(display.GetPixel(320, 201), 10);
  EXPECT_EQ(display.GetPixel(319, 201), 0);
}

TEST(ShadedFace, AngleBands) {
  const struct {
    int angle, colour;
  } cases[] = {{-90, 14}, {-60, 14}, {-59, 13}, {-45, 13}, {-44, 12}, {44, 12}, {45, 11}, {59, 11}, {60, 10}};
  for (const auto& c : cases) EXPECT_EQ(AngleColour(c.angle), c.colour) << c.angle;
}

TEST(ShadedFace, BandVariantIsAnEvenChoice) {
  int ones = 0;
  for (std::uint32_t seconds = 0; seconds < 2000; ++seconds) {
    const int v = ChooseBandVariant(seconds * 43);
    ASSERT_TRUE(v == 1 || v == 2);
    ones += v == 1;
  }
  // An even split of the 2000 calls would give 1000 ones; the limits leave 150 either way.
  EXPECT_GT(ones, 850);
  EXPECT_LT(ones, 1150);
}

std::string FaceFile(int lines, int value) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += " " + std::to_string(value) + " \r\n";
  return text;
}

TEST(ShadedFaceScene, RendersSixtyRowsBetweenTheBands) {
  test::SceneDataDir data;
  data.Put("FACE.DAT", FaceFile(60, 24));  // no 61st line: it is never read
  test::TestGame g{data.path()};
  Game& game = *g;
  // Colour 7 everywhere first, so that the zeros below show the scene cleared those pixels.
  game.display.FilledBox(0, 0, 639, 479, 7);  // what the last board left
  RunShadedFaceScene(game);
  const Display& d = game.display;
  for (int row : {201, 260}) {
    EXPECT_EQ(d.GetPixel(295, row), 0);
    EXPECT_EQ(d.GetPixel(296, row), 14);
    EXPECT_EQ(d.GetPixel(320, row), 12);
    EXPECT_EQ(d.GetPixel(344, row), 10);
    EXPECT_EQ(d.GetPixel(345, row), 0);
  }
  EXPECT_EQ(d.GetPixel(320, 200), 0);
  EXPECT_EQ(d.GetPixel(320, 261), 0);
  // The fixture's band blocks are 4 x 3 in colour 2 or 3, at (0, 1) and (0, 452).
  for (int y : {1, 452}) {
    // Which variant is drawn is left open, but the block's far corner must have the colour of its
    // first pixel.
    const int band = d.GetPixel(0, y);
    EXPECT_TRUE(band == 2 || band == 3) << y;
    EXPECT_EQ(d.GetPixel(3, y + 2), band);
  }
  EXPECT_EQ(d.GetPixel(100, 60), 0);  // the animation area is cleared
  EXPECT_EQ(d.ReadRegister(1), (Rgb6{29, 0, 0}));
  EXPECT_EQ(d.ReadRegister(14), (Rgb6{63, 59, 54}));
  EXPECT_EQ(test::OpenedFiles(g.host.trace),
            (std::vector<std::string>{"LINE.SPR", "ANI1.SPR", "ANI2.SPR", "FACE.DAT"}));
}

TEST(ShadedFaceScene, ShortOrOversizedProfileEndsTheRun) {
  // The first file is one line short of the sixty rows. The second has 61 lines, so it is its
  // 70000, above the 32767 a signed 16-bit integer holds, that must end the run.
  const struct {
    std::string file;
    ErrorKind kind;
  } cases[] = {
      {FaceFile(59, 20), ErrorKind::InputPastEnd},
      {FaceFile(30, 20) + " 70000 \r\n" + FaceFile(30, 20), ErrorKind::BadDataFile},  // no 16-bit integer
  };
  for (const auto& c : cases) {
    test::SceneDataDir data;
    data.Put("FACE.DAT", c.file);
    test::TestGame g{data.path()};
    try {
      RunShadedFaceScene(*g);
      // Not FAIL(), which would return and leave the remaining file untried.
      ADD_FAILURE() << "no error";
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
  }
}

}  // namespace
}  // namespace ri3
