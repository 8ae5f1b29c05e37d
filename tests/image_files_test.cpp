/*
 * Builds picture and sprite bank files byte by byte, has the game draw them and compares the
 * screen pixel by pixel with the colours that went in. A single picture is read from its file and
 * drawn in one call, while a bank is loaded once and its slots are drawn from memory afterwards,
 * so a bank can carry faults or old data from the load to the draw. Refused input has to raise a
 * GameError of the right kind whose detail names the file. The expected sizes follow from the
 * block layout: 4 bytes of width and height, then for each row four planes of whole bytes, so
 * 20x10 takes 4 + 10 * 4 * 3 = 124 bytes.
 */
#include "gfx/image_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/errors.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::EncodeBlock;
using test::MemoryImage;

// GoogleTest constructs the fixture anew for each test, so files, screen and trace do not carry
// over from one test to the next. Within a test they do, which is why loops repaint the screen or
// clear the trace themselves.
class ImageFiles : public ::testing::Test {
 protected:
  // Loops write different contents under one name, so a later call has to replace the earlier file
  // completely, even with a shorter one.
  void Write(const std::string& name, const Bytes& bytes) const {
    test::WriteFile(g_.At(name), test::AsString(bytes));
  }
  Display& screen() { return g_.game->display; }
  void Fill(int colour) { screen().FilledBox(0, 0, kScreenWidth - 1, kScreenHeight - 1, colour); }
  // Expects error kind with a detail that names `name`.
  template <typename F>
  static void ExpectError(F&& f, ErrorKind kind, const std::string& name) {
    // Only GameError is caught: an exception of another type leaves the helper and GoogleTest
    // reports it as a failure of the test.
    try {
      f();
      ADD_FAILURE() << "no error, expected one naming " << name;
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), kind) << e.detail();
      EXPECT_NE(e.detail().find(name), std::string::npos) << e.detail();
    }
  }

  test::TestGame g_;
};

// Every colour pair: the block's column is s, the screen's row is d.
TEST_F(ImageFiles, EachModeCombinesEveryBlockColourWithEveryScreenColour) {
  Write("PAIRS.SPR", MemoryImage(EncodeBlock(16, 16, [](int c, int) { return c; })));
  struct Case {
    int mode;
    int (*expected)(int d, int s);
  };
  // With d = 5 and s = 3 the table expects 3, 12, 1, 7 and 6 in this order. Copy and invert do not
  // depend on what was on the screen.
  const Case cases[] = {
      {DrawMode::kCopy, [](int, int s) { return s; }},
      {DrawMode::kInvert, [](int, int s) { return 15 - s; }},
      {DrawMode::kAnd, [](int d, int s) { return d & s; }},
      {DrawMode::kOr, [](int d, int s) { return d | s; }},
      {DrawMode::kXor, [](int d, int s) { return d ^ s; }},
  };
  for (const Case& c : cases) {
    // The rows are painted again for each mode because the draw before has overwritten them; row r
    // gets colour r, so the 16x16 square holds all 256 pairs.
    for (int r = 0; r < 16; ++r) screen().Line(100, 50 + r, 115, 50 + r, r);
    DrawPictureFile(*g_, 100, 50, "PAIRS.SPR", c.mode);
    for (int d = 0; d < 16; ++d)
      for (int s = 0; s < 16; ++s)
        ASSERT_EQ(screen().GetPixel(100 + s, 50 + d), c.expected(d, s))
            << "mode " << c.mode << " d " << d << " s " << s;
  }
}

TEST_F(ImageFiles, APictureLandsExactlyOnItsRectangleColourZeroIncluded) {
  // One column further changes the colour by 7 and one row further by 3, modulo 16, so a picture
  // shifted by a single pixel cannot pass.
  auto colour = [](int c, int r) { return (c * 7 + r * 3) % 16; };  // colour 0 appears too
  // Stored in lower case and drawn in upper case: finding the file must not depend on the case of
  // its name.
  Write("logo.spr", MemoryImage(EncodeBlock(20, 10, colour)));
  // On a background of 9, a colour 0 pixel that was skipped instead of drawn would still read 9.
  Fill(9);
  DrawPictureFile(*g_, 37, 21, "LOGO.SPR", DrawMode::kCopy);
  EXPECT_EQ(g_.host.trace.back(), "open LOGO.SPR");  // traced as the caller spells it
  // The scanned area reaches several pixels past the picture's columns 37 to 56 and rows 21 to 30
  // on every side, so spill over an edge is seen too.
  for (int y = 15; y < 40; ++y)
    for (int x = 30; x < 65; ++x) {
      const bool inside = x >= 37 && x < 57 && y >= 21 && y < 31;
      ASSERT_EQ(screen().GetPixel(x, y), inside ? colour(x - 37, y - 21) : 9) << x << "," << y;
    }
}

TEST_F(ImageFiles, ABlockMayEndOnTheLastColumnAndRowButNotBeyond) {
  Write("B.SPR", MemoryImage(EncodeBlock(20, 10, [](int, int) { return 5; })));
  DrawPictureFile(*g_, 620, 470, "B.SPR", DrawMode::kCopy);
  EXPECT_EQ(screen().GetPixel(639, 479), 5);
  EXPECT_EQ(screen().GetPixel(620, 470), 5);
  Fill(0);
  const auto before = screen().pixels();
  // A 20x10 block at x = 621 would end on column 640 and at y = 471 on row 480, each one too far.
  // At 32767 the right edge no longer fits a signed 16-bit integer, and the refusal must still
  // come.
  for (auto [x, y] : {std::pair{621, 0}, {0, 471}, {-1, 0}, {0, -1}, {32767, 0}}) {
    ExpectError([&] { DrawPictureFile(*g_, x, y, "B.SPR", DrawMode::kXor); }, ErrorKind::IllegalFunctionCall,
                "B.SPR");
    ASSERT_TRUE(screen().pixels() == before) << "drew something at " << x << "," << y;
  }
}

TEST_F(ImageFiles, OtherModesDrawNothingButStillOpenTheFile) {
  Write("B.SPR", MemoryImage(EncodeBlock(8, 8, [](int, int) { return 15; })));
  for (int mode : {0, 6, -1}) {
    g_.host.trace.clear();
    DrawPictureFile(*g_, 0, 0, "B.SPR", mode);
    DrawPictureFile(*g_, 639, 479, "B.SPR", mode);  // not even the screen bounds are checked
    // Two draws give two open entries: the file is opened for each draw, even when nothing is
    // drawn from it.
    EXPECT_EQ(g_.host.trace, (std::vector<std::string>{"open B.SPR", "open B.SPR"}));
  }
  EXPECT_TRUE(std::all_of(screen().pixels().begin(), screen().pixels().end(), [](auto p) { return p == 0; }));
}

TEST_F(ImageFiles, XorTwiceRestoresTheScreen) {
  // 68 columns take 9 bytes a plane row, which leaves 4 unused bits at the end of each, so the
  // round trip also covers a partly used last byte.
  Write("X.SPR", MemoryImage(EncodeBlock(68, 90, [](int c, int r) { return (c ^ r) & 15; })));
  for (int y = 0; y < 200; ++y) screen().Line(0, y, 200, y, (y * 5) % 16);
  const auto before = screen().pixels();
  DrawPictureFile(*g_, 13, 7, "X.SPR", DrawMode::kXor);
  // Without this check a draw that did nothing at all would pass the comparison below.
  EXPECT_FALSE(screen().pixels() == before);
  DrawPictureFile(*g_, 13, 7, "X.SPR", DrawMode::kXor);
  EXPECT_TRUE(screen().pixels() == before);
}

TEST_F(ImageFiles, BitsBeyondTheWidthAreNeverDrawn) {
  // Widths 9, 1 and 17 leave 7 unused bits in the last byte of a plane row, and 15 leaves one. The
  // 24 columns checked below take in all three bytes of the widest case.
  for (int width : {9, 1, 15, 17}) {
    Write("N.SPR", MemoryImage(EncodeBlock(
                       width, 2, [](int, int) { return 6; }, /*padBits=*/true)));
    Fill(0);
    DrawPictureFile(*g_, 0, 0, "N.SPR", DrawMode::kCopy);
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(screen().GetPixel(x, 1), x < width ? 6 : 0) << width << " col " << x;
  }
}

TEST_F(ImageFiles, TheBufferFollowsTheFileLengthNotTheLengthField) {
  // Only width and height are loaded (L = 4); the rest of the buffer, sized from the file, is zero.
  Write("L.SPR", MemoryImage(EncodeBlock(16, 4, [](int, int) { return 12; }), 4));
  // Against 3, the zeroed part of the buffer shows up as drawn colour 0, while column 16, just
  // right of the block, keeps the 3.
  Fill(3);
  DrawPictureFile(*g_, 0, 0, "L.SPR", DrawMode::kCopy);
  EXPECT_EQ(screen().GetPixel(0, 0), 0);
  EXPECT_EQ(screen().GetPixel(15, 3), 0);
  EXPECT_EQ(screen().GetPixel(16, 0), 3);
  // A trailing end-of-file byte (odd data length) is harmless.
  Bytes file = MemoryImage(EncodeBlock(16, 4, [](int, int) { return 12; }));
  file.push_back(0x1A);
  Write("T.SPR", file);
  DrawPictureFile(*g_, 0, 0, "T.SPR", DrawMode::kCopy);
  EXPECT_EQ(screen().GetPixel(15, 3), 12);
  // Odd data lengths, halves to even: 125 data bytes give n = round(61.5) = 62, a buffer of 63 integers
  // (126 bytes); 127 bytes give n = round(62.5) = 62 too, one byte short of the data.
  for (const auto& [extra, fits] : {std::pair{1, true}, std::pair{3, false}}) {
    Bytes data = EncodeBlock(20, 10, [](int, int) { return 4; });  // 124 bytes
    // The added bytes are counted in the length field too, since the image is made from the
    // enlarged data. The block itself still needs only 124, so the refusal at 127 concerns the
    // length field and not the picture.
    data.resize(data.size() + static_cast<std::size_t>(extra), 0);
    Write("O.SPR", MemoryImage(data));
    if (fits) {
      DrawPictureFile(*g_, 0, 0, "O.SPR", DrawMode::kCopy);
      EXPECT_EQ(screen().GetPixel(19, 9), 4);
    } else {
      ExpectError([&] { DrawPictureFile(*g_, 0, 0, "O.SPR", DrawMode::kCopy); }, ErrorKind::BadDataFile,
                  "O.SPR: length field 127 exceeds the picture buffer's 126 bytes");
    }
  }
}

TEST_F(ImageFiles, MalformedPictureFilesAreRefusedNamingFileAndFault) {
  const Bytes block = EncodeBlock(20, 10, [](int, int) { return 1; });  // 124 bytes
  const Bytes whole = MemoryImage(block);
  // The file keeps its length field of 124 but has only 131 - 30 = 101 bytes, 7 of them header,
  // which leaves the 94 named in the message.
  const Bytes truncated(whole.begin(), whole.end() - 30);
  Bytes bigLength = MemoryImage(block);
  bigLength.push_back(0);
  bigLength.push_back(0);
  // Bytes 5 and 6 are the length field, low byte first; with both at 0xFF it reads 65535, the
  // count the expected message names.
  bigLength[5] = 0xFF;  // L = 0xFF7C, far more than the file holds
  bigLength[6] = 0xFF;
  Bytes tallBlock = MemoryImage(block);
  // The block starts after the 7-byte header and its height is at offset 2. Eleven rows of 12
  // bytes plus the 4 for the size make the 136 in the message.
  tallBlock[7 + 2] = 11;  // height 11 needs 12 more bytes than there are
  Bytes wideBlock = MemoryImage(block);
  // This is the high byte of the width: 20 is 0x0014 and becomes 0xFF14, which must be read as
  // unsigned to give 65300.
  wideBlock[7 + 1] = 0xFF;  // width 65300
  struct Case {
    const char* what;
    Bytes file;
    ErrorKind kind;
    const char* fault;
  };
  // The kind tells the stage of the refusal: InputPastEnd when the file has fewer bytes than its
  // header or length field calls for, BadDataFile when the bytes are there but make no usable
  // picture. The 65535 case would also overrun the buffer, so the end of the file has to be
  // noticed first.
  const Case cases[] = {
      {"truncated", truncated, ErrorKind::InputPastEnd, "ends after 94 of the 124"},
      {"no header", Bytes{0xFD, 0, 0}, ErrorKind::InputPastEnd, "7-byte header"},
      {"empty", Bytes{}, ErrorKind::InputPastEnd, "7-byte header"},
      {"length field", bigLength, ErrorKind::InputPastEnd, "of the 65535"},
      {"tall block", tallBlock, ErrorKind::BadDataFile, "needs 136 bytes"},
      {"wide block", wideBlock, ErrorKind::BadDataFile, "a block of 65300x10"},
      {"header only", MemoryImage({}), ErrorKind::BadDataFile, "cannot hold"},
  };
  Fill(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("BAD.SPR", c.file);
    try {
      DrawPictureFile(*g_, 0, 0, "BAD.SPR", DrawMode::kCopy);
      ADD_FAILURE() << "accepted";
    } catch (const GameError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.detail().rfind("BAD.SPR: ", 0), 0u) << e.detail();
      EXPECT_NE(e.detail().find(c.fault), std::string::npos) << e.detail();
    }
  }
  // One check after the loop is enough: the screen was cleared before it, so a pixel of colour 1
  // left by any refused file would still be there.
  EXPECT_TRUE(std::all_of(screen().pixels().begin(), screen().pixels().end(), [](auto p) { return p == 0; }));
  ExpectError([&] { DrawPictureFile(*g_, 0, 0, "NONE.SPR", 1); }, ErrorKind::FileNotFound, "NONE.SPR");
}

// A bank of bounds (0..n, 0..k) as a file: each slot's block at its start, the slot padded to n + 1 integers.
Bytes BankData(int n, const std::vector<Bytes>& blocks) {
  Bytes data;
  for (const Bytes& b : blocks) {
    Bytes slot = b;
    // The filler is not zero, so a test can tell loaded padding from untouched memory. A block
    // longer than the slot would be cut here without notice.
    slot.resize(2 * static_cast<std::size_t>(n + 1), 0xEE);
    data.insert(data.end(), slot.begin(), slot.end());
  }
  return data;
}

TEST_F(ImageFiles, BankSlotsStartAtTheirFixedOffsets) {
  const int n = 40, k = 3;  // 82 bytes a slot; an 8x4 block takes 20
  std::vector<Bytes> blocks;
  // Slot s starts at colour 4 * s, so slot 1 shows 4 to 11 and slot 3 shows 12 to 15 and then 0 to
  // 3; a block taken from the wrong slot gives wrong colours.
  for (int s = 0; s <= k; ++s)
    blocks.push_back(EncodeBlock(8, 4, [s](int c, int) { return (s * 4 + c) % 16; }));
  Write("BANK.BSP", MemoryImage(BankData(n, blocks)));
  SpriteBank bank(n, k);
  LoadSpriteBank(*g_, "bank.bsp", bank);
  EXPECT_EQ(g_.host.trace.back(), "open bank.bsp");
  EXPECT_EQ(bank.at(0, 0), 8);  // slot 0 is the very start of the data: width 8, height 4
  EXPECT_EQ(bank.at(1, 0), 4);
  EXPECT_EQ(bank.at(0, 3), 8);
  // The last integer of the last slot holds the filler, which shows that the load reached the very
  // end of the data.
  EXPECT_EQ(bank.at(40, 3), static_cast<std::int16_t>(0xEEEE));
  for (int s = 0; s <= k; ++s) {
    DrawBankBlock(*g_, 10 * s, 0, s, bank, DrawMode::kCopy);
    for (int c = 0; c < 8; ++c) ASSERT_EQ(screen().GetPixel(10 * s + c, 3), (s * 4 + c) % 16) << s;
  }
  for (int mode : {0, 6}) {
    const auto before = screen().pixels();
    DrawBankBlock(*g_, 0, 0, 1, bank, mode);
    EXPECT_TRUE(screen().pixels() == before);
  }
}

TEST_F(ImageFiles, AShortBankFileLeavesTheRestOfTheBankAsItWas) {
  const int n = 9, k = 1;  // 20-byte slots
  Write("FULL.BSP", MemoryImage(BankData(n, {EncodeBlock(4, 1, [](int, int) { return 1; }),
                                             EncodeBlock(4, 1, [](int, int) { return 2; })})));
  Write("HALF.BSP", MemoryImage(BankData(n, {EncodeBlock(4, 1, [](int, int) { return 3; })})));
  SpriteBank bank(n, k);
  LoadSpriteBank(*g_, "FULL.BSP", bank);
  // The second file has 20 bytes for a bank of 40 and its length field says so, which makes it a
  // valid short load. Unlike a picture's buffer, the bank is not zeroed first.
  LoadSpriteBank(*g_, "HALF.BSP", bank);
  DrawBankBlock(*g_, 0, 0, 0, bank, DrawMode::kCopy);
  DrawBankBlock(*g_, 0, 1, 1, bank, DrawMode::kCopy);
  EXPECT_EQ(screen().GetPixel(3, 0), 3);
  EXPECT_EQ(screen().GetPixel(3, 1), 2);  // slot 1 still holds the first file's block
}

TEST_F(ImageFiles, BankFaultsAreRefused) {
  const int n = 9, k = 1;
  Write("OK.BSP", MemoryImage(BankData(n, {EncodeBlock(4, 1, [](int, int) { return 1; }),
                                           EncodeBlock(4, 1, [](int, int) { return 2; })})));
  SpriteBank bank(n, k);
  LoadSpriteBank(*g_, "OK.BSP", bank);
  // The slot is checked before the mode: even mode 0, which draws nothing, is refused for a slot
  // outside 0 to 1.
  for (int slot : {-1, 2, 1000})
    for (int mode : {1, 0})
      ExpectError([&] { DrawBankBlock(*g_, 0, 0, slot, bank, mode); }, ErrorKind::SubscriptOutOfRange,
                  "OK.BSP");
  // A block 4 wide at 637 would end on column 640. The draw call is given no file name, so the one
  // in the message has to come from the bank, as left by its last load.
  ExpectError([&] { DrawBankBlock(*g_, 637, 0, 1, bank, 1); }, ErrorKind::IllegalFunctionCall,
              "OK.BSP slot 1");

  Write("BIG.BSP", MemoryImage(Bytes(41, 0)));  // one byte more than the bank's 40
  ExpectError([&] { LoadSpriteBank(*g_, "BIG.BSP", bank); }, ErrorKind::BadDataFile,
              "BIG.BSP: length field 41");
  Bytes cut = MemoryImage(Bytes(40, 0));
  // The length field still promises 40 bytes and 39 are there, which is an error, unlike a short
  // file whose length field agrees with it.
  cut.pop_back();
  Write("CUT.BSP", cut);
  ExpectError([&] { LoadSpriteBank(*g_, "CUT.BSP", bank); }, ErrorKind::InputPastEnd, "CUT.BSP");

  // A block of 16x4 (36 bytes) cannot sit in a 20-byte slot, even as the last slot of the bank.
  Bytes over = BankData(n, {EncodeBlock(4, 1, [](int, int) { return 1; })});
  const Bytes big = EncodeBlock(16, 4, [](int, int) { return 1; });
  // Only the first 20 bytes of the 36 are added, so the data fills the bank's 40 exactly and the
  // load succeeds. The oversized block is noticed only when its slot is drawn.
  over.insert(over.end(), big.begin(), big.begin() + 20);
  Write("OVER.BSP", MemoryImage(over));
  LoadSpriteBank(*g_, "OVER.BSP", bank);
  ExpectError([&] { DrawBankBlock(*g_, 0, 0, 1, bank, DrawMode::kXor); }, ErrorKind::BadDataFile,
              "OVER.BSP slot 1: a block of 16x4 needs 36 bytes");
  ExpectError([&] { LoadSpriteBank(*g_, "NONE.BSP", bank); }, ErrorKind::FileNotFound, "NONE.BSP");
}

}  // namespace
}  // namespace ri3
