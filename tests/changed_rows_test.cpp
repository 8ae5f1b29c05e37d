/*
 * Plays a sequence of pictures into a single ChangedRows and checks the band of rows that Next
 * reports for each. The steps run in table order on one shared Display and Shown, so an expected
 * band depends on what the steps before it left behind, and moving or removing one can change the
 * answers after it. A band is a first row and a count, and a single band spans all that changed.
 */
#include "host/changed_rows.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ri3 {
namespace {

// One run of pictures shown in turn: each step changes the display or the arrow, then asks for the band.
struct Step {
  std::string what;
  std::function<void(Display&, Shown&)> change;
  RowBand want;
};

TEST(ChangedRows, TellsTheRowsThatDifferFromThePictureLastShown) {
  const Step steps[] = {
      {"the first picture", [](Display&, Shown&) {}, kAllRows},
      {"nothing changed", [](Display&, Shown&) {}, {}},
      {"one pixel", [](Display& d, Shown&) { d.SetPixel(5, 100, 3); }, {100, 1}},
      {"the same colour drawn again", [](Display& d, Shown&) { d.SetPixel(5, 100, 3); }, {}},
      {"a pixel at each end of a band",
       [](Display& d, Shown&) {
         // Both ends count: rows 10 to 300 make 300 - 10 + 1 = 291 rows, though only two of them
         // differ.
         d.SetPixel(639, 10, 4);
         d.SetPixel(0, 300, 4);
       },
       {10, 291}},
      {"the first and the last row",
       [](Display& d, Shown&) {
         d.SetPixel(0, 0, 9);
         d.SetPixel(639, 479, 9);
       },
       kAllRows},
      {"a colour register", [](Display& d, Shown&) { d.WriteRegister(3, 1, 2, 3); }, kAllRows},
      {"the arrow comes",
       [](Display&, Shown& s) {
         s.arrow = true;
         s.arrowX = 40;
         s.arrowY = 200;
       },
       {200, 16}},
      {"the arrow moves down", [](Display&, Shown& s) { s.arrowY = 210; }, {200, 26}},
      {"the arrow moves along its rows", [](Display&, Shown& s) { s.arrowX = 90; }, {210, 16}},
      {"the arrow moves far, a pixel changes between",
       [](Display& d, Shown& s) {
         // The band joins the arrow's old rows, from 210, to its new ones, 400 to 415: 416 - 210 =
         // 206. Row 300 lies inside already and adds nothing.
         s.arrowY = 400;
         d.SetPixel(7, 300, 1);
       },
       {210, 206}},
      {"the arrow at the bottom edge", [](Display&, Shown& s) { s.arrowY = 470; }, {400, 80}},
      {"the arrow goes", [](Display&, Shown& s) { s.arrow = false; }, {470, 10}},
      {"the text screen",
       [](Display& d, Shown& s) {
         d.EnterTextMode();
         s.graphics = false;
       },
       kAllRows},
      {"the text screen unchanged", [](Display&, Shown&) {}, kAllRows},
      {"back to graphics",
       [](Display& d, Shown& s) {
         d.EnterGraphicsMode();
         s.graphics = true;
       },
       kAllRows},
      {"then a pixel", [](Display& d, Shown&) { d.SetPixel(1, 1, 1); }, {1, 1}},
  };
  Display display;
  display.EnterGraphicsMode();
  Shown shown;
  ChangedRows changes;
  for (const Step& step : steps) {
    step.change(display, shown);
    const RowBand got = changes.Next(display, shown);
    EXPECT_EQ(got, step.want) << step.what << ": got rows " << got.first << " +" << got.count;
  }
  // The last step left nothing pending, so only Forget can make this unchanged picture count as
  // wholly new.
  changes.Forget();
  EXPECT_EQ(changes.Next(display, shown), kAllRows) << "forgotten";
}

}  // namespace
}  // namespace ri3
