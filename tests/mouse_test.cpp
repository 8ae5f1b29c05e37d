/*
 * Checks the mouse calls against a test host that plays the driver. A test sets one standing state
 * in g.host.mouse, or a mouseQueue whose entries successive reads take in turn, and mouseReads
 * counts the reads. The cursor and reset tests look at what the host shows or reports instead.
 */
#include "input/mouse.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

// A pointer is inside when x <= mx <= x + w, and likewise for y, so w = 20 from x = 100 covers the
// 21 columns 100 to 120.
struct HotSpotCase {
  const char* what;
  int x, y, w, h;
  std::int16_t mx, my;
  bool inside;
};

TEST(MouseInside, BoundsAreIncludedAndTestedAsSigned16BitValues) {
  // With w = -1 the right edge is 99, left of the left edge at 100, so no pointer fits.
  const HotSpotCase cases[] = {
      {"left edge", 100, 50, 20, 10, 100, 55, true},
      {"right edge", 100, 50, 20, 10, 120, 55, true},
      {"top edge", 100, 50, 20, 10, 110, 50, true},
      {"bottom edge", 100, 50, 20, 10, 110, 60, true},
      {"one left of it", 100, 50, 20, 10, 99, 55, false},
      {"one right of it", 100, 50, 20, 10, 121, 55, false},
      {"one above it", 100, 50, 20, 10, 110, 49, false},
      {"one below it", 100, 50, 20, 10, 110, 61, false},
      {"w = h = 0 is its one pixel", 7, 9, 0, 0, 7, 9, true},
      {"w = h = 0, next pixel", 7, 9, 0, 0, 8, 9, false},
      {"negative w", 100, 50, -1, 10, 100, 55, false},
      {"negative h", 100, 50, 20, -1, 110, 50, false},
      {"x + w wraps past 32767", 32767, 0, 1, 10, 5, 5, false},
      {"negative x reaches the screen", -10, -10, 20, 20, 0, 0, true},
  };
  for (const auto& c : cases) {
    test::TestGame g;
    g.host.mouse = {0, c.mx, c.my};
    EXPECT_EQ(MouseInside(*g, c.x, c.y, c.w, c.h), c.inside) << c.what;
  }
}

TEST(MouseInside, ReadsThePointerAfreshAtEveryCallWhateverTheButtons) {
  test::TestGame g;
  g.host.mouseQueue = {{1, 10, 10}, {0, 200, 200}, {3, 10, 10}};
  EXPECT_TRUE(MouseInside(*g, 0, 0, 20, 20));   // left button down: still only the position counts
  EXPECT_FALSE(MouseInside(*g, 0, 0, 20, 20));  // the pointer has moved since
  EXPECT_TRUE(MouseInside(*g, 0, 0, 20, 20));
  EXPECT_EQ(g.host.mouseReads, 3);
}

TEST(MouseWaitRelease, ReturnsOnlyOnceEveryButtonIsUp) {
  test::TestGame g;
  g.host.mouseQueue = {{0, 1, 1}};
  MouseWaitRelease(*g);
  EXPECT_EQ(g.host.mouseReads, 1);

  g.host.mouseReads = 0;
  // Going from 3 to 2 lifts only one button, so the wait reads on to the fourth entry.
  g.host.mouseQueue = {{1, 1, 1}, {3, 1, 1}, {2, 5, 5}, {0, 9, 9}, {1, 9, 9}};
  MouseWaitRelease(*g);
  EXPECT_EQ(g.host.mouseReads, 4);
  EXPECT_EQ(MouseRead(*g).buttons, 1);  // the press after the release is left for the caller
}

// Hides are counted: a reset leaves the cursor one hide deep, each hide adds one and each show
// takes one back, down to none.
TEST(MouseCursor, EveryHideNeedsItsShowAndExtraShowsAreNotSaved) {
  test::TestGame g;
  const MouseStatus status = MouseReset(*g);
  EXPECT_NE(status.status, 0);
  EXPECT_EQ(status.buttons, 3);
  EXPECT_FALSE(g.host.CursorVisible());  // a reset leaves the cursor hidden
  MouseShow(*g);
  EXPECT_TRUE(g.host.CursorVisible());
  MouseHide(*g);
  MouseHide(*g);
  MouseShow(*g);
  EXPECT_FALSE(g.host.CursorVisible());
  MouseShow(*g);
  EXPECT_TRUE(g.host.CursorVisible());
  MouseShow(*g);  // already shown: changes nothing, so one hide hides it
  MouseHide(*g);
  EXPECT_FALSE(g.host.CursorVisible());
}

TEST(MouseReset, ReportsAMissingDriverAsStatusZero) {
  test::TestGame g;
  // Changed after the game is built, so the reset itself has to find the driver gone.
  g.host.config().mousePresent = false;
  EXPECT_EQ(MouseReset(*g).status, 0);
}

}  // namespace
}  // namespace ri3
