#include "scenes/face_outline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/outline_model.hpp"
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
  DrawFaceOutline(g.game->display, g.game->faceMeasures, 285, 223, 14);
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
  DrawFaceOutline(g.game->display, g.game->faceMeasures, 99, 377, 15);
  const Display& d = g.game->display;
  EXPECT_EQ(d.GetPixel(99 + 24, 397), 15);
  EXPECT_EQ(d.GetPixel(99 - 24, 397), 15);
  EXPECT_EQ(d.GetPixel(99 + 16, 417), 15);
  EXPECT_EQ(d.GetPixel(99 - 9, 427), 15);
  EXPECT_EQ(d.GetPixel(99, 437), 15);
  EXPECT_EQ(d.GetPixel(99, 377), 7);  // the top stays open
  EXPECT_EQ(d.GetPixel(99, 400), 7);  // and nothing is filled
}

// Every face the board can make, drawn by the game, against the outline worked out from its rule.
TEST(FaceOutline, EveryReachableFaceIsThePixelsItsRuleGives) {
  auto display = std::make_unique<Display>();
  for (int m1 = kFaceMeasuresSmallest[1]; m1 <= kFaceMeasuresLargest[1]; ++m1)
    for (int m2 = kFaceMeasuresSmallest[2]; m2 <= kFaceMeasuresLargest[2]; ++m2)
      for (int m3 = kFaceMeasuresSmallest[3]; m3 <= kFaceMeasuresLargest[3]; ++m3) {
        display->EnterGraphicsMode();
        const FaceMeasures m = {0, static_cast<std::int16_t>(m1), static_cast<std::int16_t>(m2),
                                static_cast<std::int16_t>(m3)};
        DrawFaceOutline(*display, m, 285, 223, 14);
        std::set<std::pair<int, int>> drawn;
        for (int y = 213; y <= 293; ++y)
          for (int x = 250; x <= 320; ++x)
            if (display->GetPixel(x, y) == 14) drawn.insert({x, y});
        ASSERT_EQ(drawn, test::ModelOutline({m1, m2, m3})) << m1 << "," << m2 << "," << m3;
      }
}

TEST(OutlineModel, GivesTheKnownProfile) {
  // The untouched outline: 23 on its first eleven lines and 0 on the last.
  const std::string dat = test::ModelFaceDat({21, 19, 14});
  EXPECT_EQ(dat.substr(0, 6 * 11), [] {
    std::string s;
    for (int i = 0; i < 11; ++i) s += " 23 \r\n";
    return s;
  }());
  EXPECT_EQ(dat.substr(dat.size() - 5), " 0 \r\n");
  EXPECT_EQ(std::count(dat.begin(), dat.end(), '\n'), 61);
}

}  // namespace
}  // namespace ri3
