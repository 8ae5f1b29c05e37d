/*
 * Checks the closing scene in two parts: the centring of its title line by itself, then a full run
 * on a test host. The full run sets up a display register and a visible cursor first, then reads
 * the palette record, the recorded waits and the text cells left behind.
 */
#include "scenes/farewell.hpp"

#include <gtest/gtest.h>

#include "app/startup_checks.hpp"
#include "core/game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

TEST(Farewell, TitleLineIsCentredInEightyColumns) {
  // 16 letters and two quotes leave 62 blanks, split 30 and 32 rather than evenly.
  EXPECT_EQ(CentredTitleLine("MIRAVELLO 3 plus"),
            std::string(30, ' ') + "\"MIRAVELLO 3 plus\"" + std::string(32, ' '));
  EXPECT_EQ(CentredTitleLine("ABCDEFGHIJKLM"),
            std::string(32, ' ') + "\"ABCDEFGHIJKLM\"" + std::string(33, ' '));
  // 78 is the longest title that still fits in 80 columns with its quotes.
  for (std::size_t length = 1; length <= 78; ++length) {
    const std::string title(length, 'x');
    const std::string line = CentredTitleLine(title);
    ASSERT_EQ(line.size(), 80u) << length;
    const std::size_t left = line.find('"');
    const std::size_t right = 80 - (left + length + 2);
    // Both counts are unsigned, so the smaller is taken from the larger to keep the difference
    // from wrapping.
    EXPECT_LE(left > right ? left - right : right - left, 2u) << length;
    EXPECT_EQ(line.substr(left, length + 2), '"' + title + '"');
  }
}

// Rows and columns count from 1.
std::string RowText(const Display& d, int row, int column, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>(d.Cell(row, column + static_cast<int>(i)).character);
  return text;
}

TEST(Farewell, EndsOnTheTextScreenAfterFadingWhatIsOnShow) {
  test::TestGame g;
  Game& game = *g;
  game.display.WriteRegister(5, 40, 30, 20);  // on show, though the record says otherwise
  game.currentPalette.red[5] = 1;
  g.host.MouseShow();
  RunFarewellScene(game);
  // The record held 1, so 40 can only have come from the register.
  EXPECT_EQ(game.currentPalette.red[5], 40);
  EXPECT_EQ(game.currentPalette.blue[5], 20);
  EXPECT_EQ(game.display.ReadRegister(5), (Rgb6{0, 0, 0}));
  EXPECT_FALSE(g.host.CursorVisible());
  EXPECT_EQ(g.host.waits, std::vector<std::uint32_t>(64, 10000));

  const Display& d = game.display;
  ASSERT_EQ(d.mode(), DisplayMode::Text);
  EXPECT_EQ(RowText(d, 1, 1, 80), CentredTitleLine("MIRAVELLO 3 plus"));
  // Columns 1 and 80 are padding, so the colour must cover the blanks too.
  for (int column : {1, 40, 80}) EXPECT_EQ(d.Cell(1, column).colour, 0x1F) << column;
  EXPECT_EQ(RowText(d, 3, 1, 29), "  Thank you for using 'RI3+'.");
  const std::string credit = RowText(d, 4, 3, 13);
  EXPECT_EQ(credit, "Programed by ");
  EXPECT_EQ(d.Cell(4, 3).colour, 0x07);
  EXPECT_EQ(RowText(d, 5, 1, 10), "  Qolmaven");
  EXPECT_EQ(RowText(d, 2, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace ri3
