/*
 * Checks the steps that turn a finished face into its grade picture. FaceType classes the three
 * measures, BoardDigits turns the five board choices into digits, FaceGrade combines both into a
 * grade, and GradePictureFile names the file for it. The earlier tests check these steps with
 * fixed values; the last runs EvaluateFace on a test game and checks the file opened, the pixels
 * drawn and the waits requested.
 */
#include "scenes/face_evaluation.hpp"

#include <gtest/gtest.h>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "tests/support/scene_data_dir.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

// Sets only the five choices; the other fields of the selection keep their initial values.
FaceSelection Choices(int b2, int b3, int b4, int b5, int b6) {
  FaceSelection s;
  s.board2Choice = static_cast<std::int16_t>(b2);
  s.board3Choice = static_cast<std::int16_t>(b3);
  s.board4Choice = static_cast<std::int16_t>(b4);
  s.board5Choice = static_cast<std::int16_t>(b5);
  s.board6Choice = static_cast<std::int16_t>(b6);
  return s;
}

TEST(FaceEvaluation, FaceTypeTakesTheFirstMatchingRow) {
  const struct {
    // Several rows differ only in m3 to pin a limit: 24, 16 gives type 5 at 18 but 3 at 17.
    int m1, m2, m3, type;
  } cases[] = {
      {24, 16, 18, 5}, {24, 16, 17, 3}, {20, 21, 18, 4}, {20, 21, 17, 3}, {21, 19, 14, 3}, {22, 17, 9, 2},
      {22, 17, 10, 3}, {21, 18, 12, 1}, {22, 19, 13, 1}, {21, 18, 15, 2}, {22, 19, 17, 2}, {21, 16, 16, 2},
      {21, 19, 18, 3}, {23, 21, 9, 4},  {23, 21, 18, 4}, {24, 20, 18, 3}, {20, 19, 12, 3},
  };
  for (const auto& c : cases) {
    // The measures sit in elements 1 to 3, so element 0 is just filled with 0.
    const FaceMeasures m = {0, static_cast<std::int16_t>(c.m1), static_cast<std::int16_t>(c.m2),
                            static_cast<std::int16_t>(c.m3)};
    EXPECT_EQ(FaceType(m), c.type) << c.m1 << " " << c.m2 << " " << c.m3;
  }
}

TEST(FaceEvaluation, DigitsFollowEachBoardsString) {
  // The digits come in board order, 2 to 6. The same choice gives a different digit on different
  // boards: choice 1 is 2 on board 2 but 5 on board 4.
  EXPECT_EQ(BoardDigits(Choices(1, 1, 1, 1, 1)), (std::array{2, 1, 5, 4, 5}));
  EXPECT_EQ(BoardDigits(Choices(4, 1, 3, 2, 3)), (std::array{1, 1, 1, 1, 1}));
  EXPECT_EQ(BoardDigits(Choices(5, 5, 1, 5, 1)), (std::array{5, 5, 5, 5, 5}));
  EXPECT_EQ(BoardDigits(Choices(2, 3, 4, 5, 5)), (std::array{3, 4, 4, 5, 3}));
}

TEST(FaceEvaluation, GradeEdges) {
  // The totals noted here are twice the face type plus the five digits: 2 * 4 + 5 = 13 is still
  // grade 1, while 2 * 2 + 10 = 14 is grade 2.
  EXPECT_EQ(FaceGrade(1, {1, 1, 1, 1, 1}), 1);  // 7
  EXPECT_EQ(FaceGrade(4, {1, 1, 1, 1, 1}), 1);  // 13
  EXPECT_EQ(FaceGrade(2, {2, 2, 2, 2, 2}), 2);  // 14
  EXPECT_EQ(FaceGrade(5, {5, 5, 5, 5, 5}), 5);  // 35
  EXPECT_EQ(FaceGrade(4, {5, 5, 5, 5, 5}), 4);  // 33
}

TEST(FaceEvaluation, UntouchedBoardsGiveGradeThree) {
  const FaceMeasures m = {0, 21, 19, 14};
  // Type 3 and the digits 2, 1, 5, 4, 5 total 6 + 17 = 23, which is grade 3.
  const int grade = FaceGrade(FaceType(m), BoardDigits(Choices(1, 1, 1, 1, 1)));
  EXPECT_EQ(grade, 3);
  EXPECT_EQ(GradePictureFile(grade), "LVC.SPR");
  EXPECT_EQ(GradePictureFile(1), "LVA.SPR");
  EXPECT_EQ(GradePictureFile(5), "LVE.SPR");
}

TEST(FaceEvaluation, ChoiceOutsideTheStringIsAnError) {
  // The values just outside the valid choices, 1 to 5.
  for (int bad : {0, 6}) {
    try {
      BoardDigits(Choices(1, 1, bad, 1, 1));
      FAIL() << bad;
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::SubscriptOutOfRange);
    }
  }
}

TEST(FaceEvaluation, ShowsTheGradePictureAfterTheBar) {
  const struct {
    int m1, m2, m3;
    FaceSelection choices;
    const char* picture;
  } cases[] = {
      {21, 19, 14, Choices(1, 1, 1, 1, 1), "LVC.SPR"},
      {24, 16, 18, Choices(5, 5, 1, 5, 1), "LVE.SPR"},
      {21, 18, 12, Choices(4, 1, 3, 2, 3), "LVA.SPR"},
  };
  test::SceneDataDir data;
  for (const auto& c : cases) {
    // A new game for each case, so the trace lists only the files this evaluation opened.
    test::TestGame g{data.path()};
    Game& game = *g;
    game.faceMeasures = {0, static_cast<std::int16_t>(c.m1), static_cast<std::int16_t>(c.m2),
                         static_cast<std::int16_t>(c.m3)};
    game.faceSelection = c.choices;
    EvaluateFace(game);
    EXPECT_EQ(test::OpenedFiles(g.host.trace), std::vector<std::string>{c.picture});
  }
  test::TestGame g{data.path()};
  Game& game = *g;
  game.faceMeasures = {0, 21, 19, 14};
  game.faceSelection = Choices(1, 1, 1, 1, 1);
  EvaluateFace(game);
  const Display& d = game.display;
  // The bar: 151 pixels wide, lines in 9 above and below a filled strip in 6.
  for (int x : {0, 150}) {
    EXPECT_EQ(d.GetPixel(x, 112), 9);
    EXPECT_EQ(d.GetPixel(x, 114), 6);
    EXPECT_EQ(d.GetPixel(x, 117), 6);
    EXPECT_EQ(d.GetPixel(x, 119), 9);
    // Row 113 stays black, the gap between the upper line and the strip.
    EXPECT_EQ(d.GetPixel(x, 113), 0);
  }
  EXPECT_EQ(d.GetPixel(151, 112), 0);
  EXPECT_EQ(d.GetPixel(50, 50), 6);  // the last frame, slot 5 of the fixture's picture
  // The whole list is compared, so order counts too: 150 short waits for the bar, then three for
  // each of five picture frames, 165 in all.
  std::vector<std::uint32_t> waits(150, 4000);
  for (int frame = 0; frame < 5; ++frame) waits.insert(waits.end(), {30000, 30000, 10000});
  EXPECT_EQ(g.host.waits, waits);
}

}  // namespace
}  // namespace ri3
