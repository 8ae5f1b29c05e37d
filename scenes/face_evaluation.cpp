/*
 * Rates the face from 1 to 5 and plays that grade's picture. The outline gives a type and each
 * part choice gives a digit; together they make the grade, which picks the bank. All of this,
 * loading included, is done before the bar is drawn, so a choice outside 1..5 raises its error
 * with the screen still untouched.
 */
#include "scenes/face_evaluation.hpp"

#include <string>

#include "core/errors.hpp"
#include "core/game.hpp"
#include "gfx/image_files.hpp"
#include "gfx/waits.hpp"

namespace ri3 {

namespace {

// Each string holds the digits 1 to 5 once, for boards 2 to 6 in order; choice 3 on board 2 reads
// the third character of 23415 and scores 4.
constexpr std::array<std::string_view, 5> kDigitStrings = {"23415", "12435", "53142", "41325", "54123"};

bool Within(int value, int low, int high) {
  return low <= value && value <= high;
}

}  // namespace

// No two rows overlap, and whatever fits none is type 3: widths 21, 18, 14 end there, since 14
// falls between 12..13 and 15..17.
int FaceType(const FaceMeasures& measures) {
  const int m1 = measures[1], m2 = measures[2], m3 = measures[3];
  if (m1 == 20 && m2 == 21 && m3 == 18) return 4;
  if (m1 == 24 && m2 == 16 && m3 == 18) return 5;
  if (Within(m1, 21, 22)) {
    if (Within(m2, 18, 19) && Within(m3, 12, 13)) return 1;
    if (Within(m2, 18, 19) && Within(m3, 15, 17)) return 2;
    if (Within(m2, 16, 17) && (m3 == 9 || Within(m3, 15, 17))) return 2;
  }
  if (Within(m1, 23, 24) && m2 >= 21) return 4;
  return 3;
}

std::array<int, 5> BoardDigits(const FaceSelection& selection) {
  const std::array<int, 5> choices = {selection.board2Choice, selection.board3Choice, selection.board4Choice,
                                      selection.board5Choice, selection.board6Choice};
  std::array<int, 5> digits{};
  for (std::size_t board = 0; board < 5; ++board) {
    const int choice = choices[board];
    if (!Within(choice, 1, 5))
      throw GameError(ErrorKind::SubscriptOutOfRange,
                      "board " + std::to_string(board + 2) + " choice " + std::to_string(choice));
    digits[board] = kDigitStrings[board][static_cast<std::size_t>(choice - 1)] - '0';
  }
  return digits;
}

// The digits add up to 5..25, so the extremes are 7 / 7 = 1 and 35 / 7 = 5. Type 3 with digits 2,
// 1, 5, 4, 5 gives 23 / 7, grade 3.
int FaceGrade(int type, const std::array<int, 5>& digits) {
  int numerator = 2 * type;
  for (const int digit : digits) numerator += digit;
  return numerator / 7;
}

std::string_view GradePictureFile(int grade) {
  if (!Within(grade, 1, 5)) throw GameError(ErrorKind::SubscriptOutOfRange, "grade " + std::to_string(grade));
  return kGradeBanks[static_cast<std::size_t>(grade - 1)].name;
}

void EvaluateFace(Game& game) {
  const int grade = FaceGrade(FaceType(game.faceMeasures), BoardDigits(game.faceSelection));
  const std::string_view file = GradePictureFile(grade);
  SpriteBank picture(GradeBank(file));
  LoadSpriteBank(game, file, picture);

  Display& d = game.display;
  for (int i = 1; i <= 150; ++i) {
    d.Line(0, 112, i, 112, 9);
    d.FilledBox(0, 114, i, 117, 6);
    d.Line(0, 119, i, 119, 9);
    WaitMicroseconds(game, 4000);
  }
  // The three waits together hold each frame for 70 ms; the fifth frame stays on the screen.
  for (int frame = 1; frame <= 5; ++frame) {
    DrawBankBlock(game, 50, 50, frame, picture, DrawMode::kCopy);
    WaitMicroseconds(game, 30000);
    WaitMicroseconds(game, 30000);
    WaitMicroseconds(game, 10000);
  }
}

}  // namespace ri3
