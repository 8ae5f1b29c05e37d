#pragma once
// The result scene's second phase: the face rated from its outline and the parts chosen, shown as a grade
// picture after a growing bar.

#include <array>
#include <string_view>

#include "core/face_selection.hpp"
#include "gfx/image_files.hpp"

namespace ri3 {

struct Game;

// The grade pictures, one bank a grade, its five frames in slots 1..5 drawn at (50, 50).
constexpr BankFormat GradeBank(std::string_view name) {
  return {name, 2200, 5, 96, 61, true, 5};
}
inline constexpr std::array<BankFormat, 5> kGradeBanks = {GradeBank("LVA.SPR"), GradeBank("LVB.SPR"),
                                                          GradeBank("LVC.SPR"), GradeBank("LVD.SPR"),
                                                          GradeBank("LVE.SPR")};

// Face type 1..5 from the outline's three half-widths; the first matching row of the type table decides.
int FaceType(const FaceMeasures& measures);
// The digit of each of boards 2..6: the board's choice taken as a position in its digit string.
std::array<int, 5> BoardDigits(const FaceSelection& selection);
// floor((2 * type + sum of digits) / 7), 1..5 for every face the boards can make.
int FaceGrade(int type, const std::array<int, 5>& digits);
// The grade picture bank of grade 1..5: "LVA.SPR" .. "LVE.SPR".
std::string_view GradePictureFile(int grade);

// Rates the face, grows the bar and plays the five frames of the grade picture.
void EvaluateFace(Game& game);

}  // namespace ri3
