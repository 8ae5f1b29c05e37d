/*
 * Checks how the font loaders turn files in the data folder into the game's two tables, one of
 * 16-bit rows and one of single bytes. The loading tests write known bytes, call a loader and
 * compare table entries, covering files that are too long, too short and exactly sized. A missing
 * file is checked twice: in-process, by catching StartupStop and reading the display, and through
 * a headless run's output, trace and exit status.
 */
#include "text/fonts.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/startup_checks.hpp"
#include "core/errors.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

// Bytes 0..n-1 of a recognisable pattern: no two neighbouring bytes alike, bit 7 set in some.
std::string PatternBytes(std::size_t n) {
  std::string s(n, '\0');
  // The i / 256 term shifts the pattern from one 256-byte block to the next, so reading from the
  // wrong block shows up: byte 0 is 1 but byte 256 is 2.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + i / 256 + 1) & 0xFF);
  return s;
}

unsigned ByteOf(const std::string& s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

class FontFiles : public ::testing::Test {
 protected:
  Game& game() { return *tg_; }
  test::TestGame tg_;
};

// 5760 rows of two bytes take 11520 bytes. The one extra byte read, at offset 11520, becomes the
// high byte of spare row 5760.
TEST_F(FontFiles, HangulRowsAreReadHighByteFirstAndOnlyTheFirst11521Bytes) {
  std::string bytes = PatternBytes(12000);
  bytes[11521] = '\xFF';  // past what is read: the spare row keeps a zero low byte
  test::WriteFile(tg_.At("HANGUL.FNT"), bytes);
  LoadHangulFont(game(), "HANGUL.FNT");
  for (std::size_t j : {std::size_t{0}, std::size_t{1}, std::size_t{2559}, std::size_t{5759}}) {
    // The shift binds tighter than the |, so row 0, from bytes 1 and 38, is expected as 0x0126.
    const unsigned expected = ByteOf(bytes, 2 * j) << 8 | ByteOf(bytes, 2 * j + 1);
    EXPECT_EQ(static_cast<std::uint16_t>(game().hangulFont[j]), expected) << j;
  }
  EXPECT_EQ(static_cast<std::uint16_t>(game().hangulFont[5760]), ByteOf(bytes, 11520) << 8);
  EXPECT_EQ(tg_.host.trace, (std::vector<std::string>{"open HANGUL.FNT"}));
}

TEST_F(FontFiles, AShortFileLeavesTheRowsItDoesNotReachBlank) {
  // Non-zero filling first, so the zeros found later prove that loading blanks the rows instead of
  // leaving old contents.
  game().hangulFont.fill(0x1234);
  game().latinFont.fill(0x56);
  test::WriteFile(tg_.At("hangul.fnt"), "\x81\x02\x83");  // found whatever the letter case
  test::WriteFile(tg_.At("ENGLISH.FNT"), "\x11\x22");
  LoadHangulFont(game(), "HANGUL.FNT");
  LoadLatinFont(game(), "ENGLISH.FNT");
  EXPECT_EQ(static_cast<std::uint16_t>(game().hangulFont[0]), 0x8102);
  // The third byte has no partner: it lands in the high half and the low half stays zero.
  EXPECT_EQ(static_cast<std::uint16_t>(game().hangulFont[1]), 0x8300);
  EXPECT_EQ(game().latinFont[0], 0x11);
  EXPECT_EQ(game().latinFont[1], 0x22);
  for (std::size_t j = 2; j < game().hangulFont.size(); ++j) ASSERT_EQ(game().hangulFont[j], 0) << j;
  for (std::size_t k = 2; k < game().latinFont.size(); ++k) ASSERT_EQ(game().latinFont[k], 0) << k;
}

TEST_F(FontFiles, LatinBytesAreCopiedAsTheyAreUpTo4097) {
  // Longer than the table, so the loader has to stop at the table's end.
  const std::string bytes = PatternBytes(5000);
  test::WriteFile(tg_.At("ENGLISH.FNT"), bytes);
  LoadLatinFont(game(), "ENGLISH.FNT");
  for (std::size_t k = 0; k < game().latinFont.size(); ++k)
    ASSERT_EQ(game().latinFont[k], ByteOf(bytes, k)) << k;
}

TEST_F(FontFiles, LoadFontsFillsBothTables) {
  test::WriteFile(tg_.At("HANGUL.FNT"), std::string(11520, '\x80'));
  test::WriteFile(tg_.At("ENGLISH.FNT"), std::string(4096, '\x7E'));
  LoadFonts(game(), "HANGUL.FNT", "ENGLISH.FNT");
  EXPECT_EQ(static_cast<std::uint16_t>(game().hangulFont[5759]), 0x8080);
  EXPECT_EQ(game().latinFont[4095], 0x7E);
  EXPECT_EQ(tg_.host.trace, (std::vector<std::string>{"open HANGUL.FNT", "open ENGLISH.FNT"}));
  // Success leaves the graphics screen up; the error path below switches to text.
  EXPECT_EQ(game().display.mode(), DisplayMode::Graphics);
}

// The row as text, and whether every cell of it has the colour pair.
std::string TextRow(const Display& d, int row) {
  std::string s;
  for (int c = 1; c <= kTextColumns; ++c) s += static_cast<char>(d.Cell(row, c).character);
  return s;
}
bool RowColoured(const Display& d, int row, int from, int to, std::uint8_t colour) {
  for (int c = from; c <= to; ++c)
    if (d.Cell(row, c).colour != colour) return false;
  return true;
}

TEST_F(FontFiles, AMissingFontFileStopsTheRunWithTheFontErrorScreen) {
  // 32 + 16 + 32 characters fill the 80 columns exactly.
  const std::string bar = std::string(32, ' ') + "MIRAVELLO 3 plus" + std::string(32, ' ');
  for (const char* present : {"", "HANGUL.FNT", "ENGLISH.FNT"}) {
    SCOPED_TRACE(std::string("present: ") + present);
    // A game of its own for each case, so no screen or trace carries over from the one before.
    test::TestGame tg;
    if (*present) test::WriteFile(tg.At(present), std::string(100, 'x'));
    EXPECT_THROW(LoadFonts(*tg, "HANGUL.FNT", "ENGLISH.FNT"), StartupStop);
    const Display& d = tg.game->display;
    EXPECT_EQ(d.mode(), DisplayMode::Text);
    EXPECT_EQ(TextRow(d, 1), bar);
    EXPECT_TRUE(RowColoured(d, 1, 1, 80, 0x1F));
    EXPECT_EQ(TextRow(d, 2), std::string(80, ' '));
    EXPECT_EQ(TextRow(d, 3), " Error." + std::string(73, ' '));
    // Columns 2 to 7 are just the word "Error."; the leading blank is not checked.
    EXPECT_TRUE(RowColoured(d, 3, 2, 7, 0x07));
    EXPECT_EQ(TextRow(d, 4), " Font file not found." + std::string(59, ' '));
    EXPECT_TRUE(RowColoured(d, 4, 2, 21, 0x07));
    EXPECT_EQ(TextRow(d, 5), std::string(80, ' '));
    EXPECT_TRUE(tg.host.trace.empty());  // neither file is opened
  }
}

TEST(FontStop, TheProgramEndsWithTheFontErrorScreenAndStatusOne) {
  // Unlike the screen rows, the printed lines carry no trailing blanks.
  const std::string expected = std::string(32, ' ') + "MIRAVELLO 3 plus\n\n Error.\n Font file not found.\n";
  for (const char* present : {"", "HANGUL.FNT", "ENGLISH.FNT"}) {
    SCOPED_TRACE(std::string("present: ") + present);
    test::TempDir tmp;
    const fs::path data = tmp.path() / "data";
    fs::create_directories(data);
    // Empty files are enough for StartupChecks to end, so the run gets as far as Fonts.
    for (const auto name : kRequiredFiles) test::WriteFile(data / std::string(name), "");
    if (*present) test::WriteFile(data / present, std::string(11520, '\0'));
    const test::RunResult r = test::RunHeadless(data, "");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, expected);
    // Fonts begins but never ends, because the stop leaves it midway.
    EXPECT_EQ(test::TraceEvents(r.err, "begin"), (std::vector<std::string>{"StartupChecks", "Fonts"}));
    EXPECT_EQ(test::TraceEvents(r.err, "end"), (std::vector<std::string>{"StartupChecks"}));
  }
}

}  // namespace
}  // namespace ri3
