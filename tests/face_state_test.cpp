#include "scenes/face_state.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

std::vector<int> ColumnsOfColour(const Display& d, int y, int colour) {
  std::vector<int> xs;
  for (int x = 0; x < kScreenWidth; ++x)
    if (d.GetPixel(x, y) == colour) xs.push_back(x);
  return xs;
}

TEST(FaceOutline, HangsOpenFromItsTopThroughTheTwelvePoints) {
  test::TestGame g;
  g.game->faceMeasures = {0, 21, 19, 14};
  DrawFaceOutline(*g, 285, 223, 14);
  const Display& d = g.game->display;

  for (int y = 223; y <= 233; ++y) EXPECT_EQ(ColumnsOfColour(d, y, 14), (std::vector<int>{262, 308})) << y;
  EXPECT_EQ(ColumnsOfColour(d, 283, 14), (std::vector<int>{283, 284, 285, 286, 287}));  // the chin
  // The points of the sides: P2, P3, P4 and their mirror images.
  for (auto [dx, y] : {std::pair{21, 243}, {19, 263}, {14, 273}}) {
    EXPECT_EQ(d.GetPixel(285 + dx, y), 14) << y;
    EXPECT_EQ(d.GetPixel(285 - dx, y), 14) << y;
  }
  // Nothing above the top, nothing below the chin, nothing of another colour.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const int p = d.GetPixel(x, y);
      if (p == 0) continue;
      ASSERT_EQ(p, 14);
      ASSERT_TRUE(y >= 223 && y <= 283 && x >= 262 && x <= 308) << x << "," << y;
    }
}

TEST(FaceOutline, FollowsTheMeasuresAndDrawsInTheGivenColourOverWhatIsThere) {
  test::TestGame g;
  g.game->display.FilledBox(0, 0, 639, 479, 7);
  g.game->faceMeasures = {0, 24, 16, 9};
  DrawFaceOutline(*g, 99, 377, 15);
  const Display& d = g.game->display;
  EXPECT_EQ(d.GetPixel(99 + 24, 397), 15);
  EXPECT_EQ(d.GetPixel(99 - 24, 397), 15);
  EXPECT_EQ(d.GetPixel(99 + 16, 417), 15);
  EXPECT_EQ(d.GetPixel(99 - 9, 427), 15);
  EXPECT_EQ(d.GetPixel(99, 437), 15);
  EXPECT_EQ(d.GetPixel(99, 377), 7);  // the top stays open
  EXPECT_EQ(d.GetPixel(99, 400), 7);  // and nothing is filled
}

}  // namespace
}  // namespace ri3
