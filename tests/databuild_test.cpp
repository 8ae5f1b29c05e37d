// The data-set builder: its byte formats, manifest, colour mapping and limit checks, and the built data set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx/image_files.hpp"
#include "gfx/text_picture.hpp"
#include "scenes/face_outline.hpp"
#include "scenes/face_shape_board.hpp"
#include "scenes/selection_board.hpp"
#include "tests/shared/child_process.hpp"
#include "tests/support/outline_model.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"
#include "tools/data_art.hpp"
#include "tools/data_formats.hpp"
#include "tools/data_manifest.hpp"

namespace ri3::data {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The colours run row by row from the top left, one palette index a byte, so a caller has to pass
// exactly w * h of them: At(x, y) and the encoders count on it.
Block MakeBlock(int w, int h, std::vector<std::uint8_t> colours) {
  return Block{w, h, std::move(colours)};
}

// Binary mode keeps 0x0A, 0x0D and 0x1A bytes as they are on a platform that translates text. A
// file that can't be opened gives an empty vector, not an error, so a test that must tell the two
// apart checks that the file exists first.
Bytes FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Four strips follow the width and height words for each row, the strip of the lowest colour bit
// first. Colour 1 at pixel 8 therefore shows only in the first strip, while colour 6 (binary 0110)
// shows in the second and third.
TEST(DataFormats, PlanarBlockBytes) {
  // 9 pixels wide: two bytes per strip, pixel 8 in bit 7 of the second byte, the rest of that byte unused.
  std::vector<std::uint8_t> row(9, 0);
  row[0] = 15;
  row[8] = 1;
  row[3] = 6;  // planes 1 and 2, bit 4 of the first byte
  const Bytes expected = {9, 0, 1, 0, 0x80, 0x80, 0x90, 0x00, 0x90, 0x00, 0x80, 0x00};
  EXPECT_EQ(EncodeBlock(MakeBlock(9, 1, row)), expected);
  EXPECT_EQ(DecodeBlock(expected).colours, row);
  // 20 pixels need 3 bytes a strip, so 4 header bytes + 4 strips * 3 bytes * 10 rows = 124.
  EXPECT_EQ(BlockBytes(20, 10), 124u);
}

// The header is 7 bytes: 0xFD, four zero bytes, then the length of the data as a 16-bit number,
// low byte first. 300 is 0x012C, stored as 0x2C 0x01.
TEST(DataFormats, MemoryImageHeaderCarriesTheLength) {
  const Bytes data(300, 7);
  const Bytes file = EncodeMemoryImage(data);
  ASSERT_EQ(file.size(), 307u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), (Bytes{0xFD, 0, 0, 0, 0, 300 & 0xFF, 300 >> 8}));
  EXPECT_EQ(MemoryImageData(file), data);
  // 65535 is the largest length the two bytes can hold; 65536 would wrap to 0, so the encoder must
  // refuse it.
  EXPECT_THROW(EncodeMemoryImage(Bytes(65536, 0)), BuildError);
  // With its last byte cut off the file holds 299 bytes of data under a header that says 300, and
  // the reader must not accept the shorter data.
  EXPECT_THROW(MemoryImageData(Bytes(file.begin(), file.end() - 1)), BuildError);
}

// A bank has no header of its own: it is k + 1 slots, numbered 0 to k, of n + 1 two-byte integers
// each. A reader that takes another n looks for the blocks at the wrong offsets, which is why
// DecodeBank is given n and k.
TEST(DataFormats, BankSlotsSitAtTheirOffsets) {
  // n = 9: slots of 10 integers, 20 bytes; slot 2 starts at byte 40.
  std::vector<std::optional<Block>> slots(3);
  slots[2] = MakeBlock(3, 2, {1, 2, 3, 4, 5, 6});
  const Bytes bank = EncodeBank(9, 2, slots);
  // 3 slots of 20 bytes. The block in slot 2 takes only 4 + 4 * 1 * 2 = 12 of its 20, and the slot
  // still has its full size.
  ASSERT_EQ(bank.size(), 60u);
  EXPECT_EQ(bank[40], 3);
  EXPECT_EQ(bank[42], 2);
  EXPECT_TRUE(std::all_of(bank.begin(), bank.begin() + 40, [](auto b) { return b == 0; }));
  const auto blocks = DecodeBank(bank, 9, 2);
  EXPECT_EQ(blocks[2].colours, slots[2]->colours);
  // An empty slot is all zero bytes, so it decodes as a block of width 0 and not as an error.
  EXPECT_EQ(blocks[1].width, 0);

  // A block of 4 + 4*1*4 = 20 bytes fits a slot of 20; one more row does not.
  slots[2] = MakeBlock(8, 4, std::vector<std::uint8_t>(32, 1));
  EXPECT_NO_THROW(EncodeBank(9, 2, slots));
  slots[2] = MakeBlock(8, 5, std::vector<std::uint8_t>(40, 1));
  EXPECT_THROW(EncodeBank(9, 2, slots), BuildError);
  // 2 slots of 16384 integers are 65536 bytes, one too many.
  EXPECT_THROW(EncodeBank(16383, 1, std::vector<std::optional<Block>>(2)), BuildError);
}

// Each line starts with a zero byte, so the expected strings are built with explicit lengths;
// without them each would end before its first character. After the title come the width, the
// height and one line a row, with colour c written as the character 100 + c: 0 is 'd' and 15 is
// 's'.
TEST(DataFormats, TextPictureLines) {
  const std::string expected = std::string("\0Picture for TARVO+.\x1b\r\n", 23) + std::string("\0 2\r\n", 5) +
                               std::string("\0 1\r\n", 5) + std::string("\0ds\r\n", 5);
  const Bytes bytes = EncodeTextPicture(MakeBlock(2, 1, {0, 15}));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
  EXPECT_EQ(DecodeTextPicture(bytes).colours, (std::vector<std::uint8_t>{0, 15}));
}

// The doubled backslash puts the four characters \x10 into the manifest text, and the parser has
// to turn them into the single byte 0x10. The label also holds a space and UTF-8 text, which must
// come through the quotes unsplit and unchanged.
TEST(DataManifest, ParsesEntriesSlotsAndLabels) {
  const Manifest m = ParseManifest(
      "# comment\n"
      "picture BACK.SPR source=a.svg dither\n"
      "  label 3 4 15 \"얼굴형 FACE\\x10\"\n"
      "bank BOARD2D.SPR\n"
      "  slot 1 source=b.svg crop=1,2,33,29 offset=1,1 size=33,29 under=c.svg over=d.svg@4,5 mask\n",
      "m");
  ASSERT_EQ(m.entries.size(), 2u);
  EXPECT_TRUE(m.entries[0].art.dither);
  ASSERT_EQ(m.entries[0].art.labels.size(), 1u);
  EXPECT_EQ(m.entries[0].art.labels[0].text, "얼굴형 FACE\x10");
  const Art& slot = m.entries[1].slots.at(1);
  EXPECT_EQ(slot.output, Output::Mask);
  EXPECT_EQ((*slot.crop)[3], 29);
  ASSERT_EQ(slot.under.size(), 1u);
  EXPECT_EQ(slot.under[0].source, "c.svg");
  // A layer without @X,Y lies at 0,0.
  EXPECT_EQ(slot.under[0].at.x, 0);
  ASSERT_EQ(slot.over.size(), 1u);
  EXPECT_EQ(slot.over[0].source, "d.svg");
  EXPECT_EQ(slot.over[0].at.y, 5);
  EXPECT_EQ(slot.size->x, 33);
}

// The comment line put before each text makes its first line number 2, so a parser that didn't
// count comment lines would fail here. The whole message is compared, so a change of wording in
// the parser needs the same change in this table. File names are compared without regard to case:
// a.spr repeats A.SPR.
TEST(DataManifest, FaultsNameTheLine) {
  const struct {
    const char* text;
    const char* fault;
  } cases[] = {
      {"picture A.SPR source=a.svg shiny\n", "m:2: unknown option shiny"},
      // Bounds and palettes are the game's, never the manifest's.
      {"picture A.SPR palette=BOARD source=a.svg\n", "m:2: unknown option palette=BOARD"},
      {"bank BOARD2C.SPR n=616 k=2\n", "m:2: unknown option n=616"},
      {"picture A.SPR\n", "m:2: no source="},
      {"bank BOARD2C.SPR\n  slot 3 source=a.svg\n", "m:3: slot 3 is outside 0..2"},
      {"bank BOARD2C.SPR\n  slot -1 source=a.svg\n", "m:3: slot -1 is outside 0..2"},
      {"picture A.SPR source=a.svg\n  label 1 2 15 text\n", "m:3: label X Y COLOUR \"text\""},
      {"slot 1 source=a.svg\n", "m:2: a slot line is indented under a bank line"},
      {"picture A.SPR source=a.svg\npicture a.spr source=b.svg\n", "m:3: a.spr is made twice"},
  };
  // ParseManifest is expected to throw; reaching ADD_FAILURE means it accepted the text. An
  // exception of another type isn't caught here and fails the test.
  for (const auto& c : cases) {
    try {
      ParseManifest(std::string("# one line of comment first\n") + c.text, "m");
      ADD_FAILURE() << "no fault for " << c.text;
    } catch (const BuildError& e) {
      EXPECT_EQ(std::string(e.what()), c.fault);
    }
  }
}

RgbaImage Solid(int w, int h, Rgba c) {
  return RgbaImage{w, h, std::vector<Rgba>(static_cast<std::size_t>(w * h), c)};
}

TEST(DataArt, NearestColourAndTransparency) {
  const Palette16 pal = kBoardPalette;
  RgbaImage img = Solid(3, 1, {250, 200, 150, 255});  // nearest: 9 (63,49,37 -> 255,198,150)
  img.At(1, 0) = {0, 0, 0, 0};                        // transparent
  img.At(2, 0) = {100, 128, 180, 127};                // under one half: transparent too
  // The two flags are dithering, then exact matching. With both off an opaque pixel takes the
  // nearest entry, however far off it is.
  const Mapped m = MapToPalette(img, pal, false, false);
  EXPECT_EQ(m.colour[0], 9);
  EXPECT_EQ(m.opaque, (std::vector<std::uint8_t>{1, 0, 0}));
}

// Exact mode takes either of two ways of widening a six-bit component to eight: scaled to the full
// 0..255, or multiplied by four. The last colour is close to entry 9 but is neither form of it, so
// it must be refused rather than rounded to the nearest.
TEST(DataArt, ExactRefusesForeignColours) {
  const Palette16 pal = kBoardPalette;
  EXPECT_NO_THROW(MapToPalette(Solid(1, 1, {Expand6(63), Expand6(49), Expand6(37), 255}), pal, false, true));
  EXPECT_NO_THROW(MapToPalette(Solid(1, 1, {252, 196, 148, 255}), pal, false, true));  // six bits times four
  EXPECT_THROW(MapToPalette(Solid(1, 1, {250, 190, 150, 255}), pal, false, true), BuildError);
}

TEST(DataArt, DitherMixesTheTwoNeighbours) {
  // Half-way between greys 10 (38) and 11 (43): every 2x2 cell of the Bayer pattern holds both, two of each.
  const Palette16 pal = kBoardPalette;
  // The greys expand to about 154 and 174, which puts the middle near 164.
  const std::uint8_t mid = static_cast<std::uint8_t>((Expand6(38) + Expand6(43)) / 2);
  const Mapped m = MapToPalette(Solid(4, 4, {mid, mid, mid, 255}), pal, true, false);
  int tens = 0, elevens = 0;
  // The conditional picks which counter to increment. Any other colour adds 101 to tens, so a
  // single stray pixel is enough to fail the count of 8 below. 16 pixels are four 2x2 cells with
  // two of each grey, hence 8 and 8.
  for (auto c : m.colour) (c == 10 ? tens : c == 11 ? elevens : tens += 100)++;
  EXPECT_EQ(tens, 8);
  EXPECT_EQ(elevens, 8);
  EXPECT_NE(m.colour[0], m.colour[1]);
  // Without dithering the same grey is one flat colour.
  const Mapped flat = MapToPalette(Solid(4, 4, {mid, mid, mid, 255}), pal, false, false);
  EXPECT_TRUE(
      std::all_of(flat.colour.begin(), flat.colour.end(), [&](auto c) { return c == flat.colour[0]; }));
}

// One Art is changed step by step, so each setting stays in force for the renders after it. A mask
// is 15 where the source is transparent and 0 where it is opaque; a sprite is 0 where it is
// transparent and the mapped colour elsewhere. #ffc696 is entry 9 of the board palette.
TEST(DataArt, MaskAndSpriteFromOneSource) {
  test::TempDir dir;
  std::ofstream(dir.path() / "s.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2' shape-rendering='crispEdges'>"
         "<rect x='1' y='0' width='2' height='2' fill='#ffc696'/></svg>";
  Art art;
  art.source = "s.svg";
  const Palette16 pal = kBoardPalette;
  art.output = Output::Mask;
  EXPECT_EQ(RenderArt(art, pal, dir.path(), {}).colours,
            (std::vector<std::uint8_t>{15, 0, 0, 15, 15, 0, 0, 15}));
  art.output = Output::Sprite;
  EXPECT_EQ(RenderArt(art, pal, dir.path(), {}).colours, (std::vector<std::uint8_t>{0, 9, 9, 0, 0, 9, 9, 0}));
  // Placed on a larger canvas and tiled: the canvas takes the size asked for.
  art.output = Output::Plain;
  art.background = 12;
  // The rectangle covers source columns 1 and 2 and rows 0 and 1, so this offset moves it to
  // columns 3 and 4 and rows 1 and 2. Column 2 of row 1 is then the source's transparent column 0
  // and shows the background, as does the row above.
  art.offset = {2, 1};
  art.size = Point{5, 3};
  const Block placed = RenderArt(art, pal, dir.path(), {});
  EXPECT_EQ(placed.width, 5);
  EXPECT_EQ(placed.At(3, 1), 9);
  EXPECT_EQ(placed.At(2, 1), 12);
  EXPECT_EQ(placed.At(3, 0), 12);
  art.offset = {};
  // The tile value is the phase of the pattern: canvas column x shows source column (x + 1) mod 4.
  // Columns 0 to 4 show source columns 1, 2, 3, 0, 1, which gives 9, 9, 12, 12, 9. The offset is
  // cleared first so that only the phase moves the art.
  art.tile = Point{1, 0};
  const Block tiled = RenderArt(art, pal, dir.path(), {});
  EXPECT_EQ(std::vector<std::uint8_t>(tiled.colours.begin(), tiled.colours.begin() + 5),
            (std::vector<std::uint8_t>{9, 9, 12, 12, 9}));
}

// CheckDataFile returns the list of faults, so an empty list means the file is accepted.
TEST(DataChecks, RefusesWhatTheGameCannotUse) {
  auto picture = [](int w, int h, std::uint8_t fill) {
    return EncodeMemoryImage(
        EncodeBlock(MakeBlock(w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h), fill))));
  };
  EXPECT_TRUE(CheckDataFile("BOARD1a.SPR", picture(120, 120, 0)).empty());
  EXPECT_FALSE(CheckDataFile("BOARD1a.SPR", picture(120, 121, 0)).empty());
  EXPECT_FALSE(CheckDataFile("BOARD1a.SPR", picture(120, 120, 14)).empty());
  EXPECT_FALSE(CheckDataFile("NOSUCH.SPR", picture(10, 10, 0)).empty());
  EXPECT_TRUE(CheckDataFile("LOGO.SPR", picture(200, 60, 3)).empty());  // "at most" sizes
  EXPECT_FALSE(CheckDataFile("QOLM.SPR", picture(200, 30, 3)).empty());

  // Colour 14 just outside the scan rectangle (screen column 284 = block column 59) is allowed; inside is
  // not.
  Block b = MakeBlock(120, 120, std::vector<std::uint8_t>(120 * 120, 0));
  for (int y = 0; y < 120; ++y) b.colours[static_cast<std::size_t>(y * 120 + 59)] = 14;
  EXPECT_TRUE(CheckDataFile("BOARD1a.SPR", EncodeMemoryImage(EncodeBlock(b))).empty());
  // Column 59 is still filled with 14, which was accepted above, so this one added pixel is what
  // turns the result.
  b.colours[static_cast<std::size_t>(100 * 120 + 60)] = 14;  // screen (285, 283)
  EXPECT_FALSE(CheckDataFile("BOARD1a.SPR", EncodeMemoryImage(EncodeBlock(b))).empty());

  // A bank missing a slot the game draws.
  std::vector<std::optional<Block>> slots(5);
  // Slot 0 stays empty throughout, and the bank passes once slot 4 is filled, so only the slots
  // that are drawn are required. A 33x29 block takes 4 + 4 * 5 * 29 = 584 bytes and fits a slot of
  // 453 * 2 = 906.
  for (int s = 1; s <= 3; ++s)
    slots[static_cast<std::size_t>(s)] = MakeBlock(33, 29, std::vector<std::uint8_t>(33 * 29, 1));
  EXPECT_FALSE(CheckDataFile("BOARD2D.SPR", EncodeMemoryImage(EncodeBank(452, 4, slots))).empty());
  slots[4] = slots[1];
  EXPECT_TRUE(CheckDataFile("BOARD2D.SPR", EncodeMemoryImage(EncodeBank(452, 4, slots))).empty());
}

// A temporary data folder for the game's loaders.
struct TempDataFolder {
  test::TempDir dir;
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // file is complete before a loader opens it.
  void Put(const std::string& name, const Bytes& bytes) const {
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// 13 x 5 (strips of two bytes, three bits unused) holding every colour.
Block EveryColour() {
  Block b{13, 5, {}};
  // 7 and 16 share no factor, so the colours step through all 16 before they repeat, and i / 13
  // shifts each row by one more. Row 0 lacks 2, 9 and 11; row 1 has them.
  for (int i = 0; i < 13 * 5; ++i) b.colours.push_back(static_cast<std::uint8_t>((i * 7 + i / 13) % 16));
  return b;
}

// An ASSERT leaves only this helper, at the first wrong pixel; the calling test goes on with its
// next check.
void ExpectOnScreen(const Game& game, int x, int y, const Block& b) {
  for (int r = 0; r < b.height; ++r)
    for (int c = 0; c < b.width; ++c)
      ASSERT_EQ(game.display.GetPixel(x + c, y + r), b.At(c, r)) << c << "," << r;
}

// Each block is written by the builder's encoder, loaded and drawn by the game's own code, then
// read back from the display. The four places don't overlap, so one drawing can't hide a fault in
// another.
TEST(DataRoundTrip, TheGameLoadsWhatTheBuilderWrites) {
  TempDataFolder here;
  const Block b = EveryColour();
  here.Put("PIC.SPR", EncodeMemoryImage(EncodeBlock(b)));
  std::vector<std::optional<Block>> slots(4);
  slots[3] = b;
  slots[1] = MakeBlock(2, 1, {5, 6});
  here.Put("BANK.SPR", EncodeMemoryImage(EncodeBank(60, 3, slots)));
  here.Put("TEXT.SPR", EncodeTextPicture(b));

  test::TestGame game(here.dir.path());
  DrawPictureFile(*game, 100, 50, "PIC.SPR", 1);
  ExpectOnScreen(*game, 100, 50, b);

  // The same n and k as in EncodeBank above: the file doesn't record them, and the slot offsets
  // follow from n.
  SpriteBank bank(60, 3);
  LoadSpriteBank(*game, "BANK.SPR", bank);
  DrawBankBlock(*game, 300, 200, 3, bank, 1);
  ExpectOnScreen(*game, 300, 200, b);
  DrawBankBlock(*game, 0, 0, 1, bank, 1);
  ExpectOnScreen(*game, 0, 0, *slots[1]);

  std::vector<std::string> lines(119);
  ReadTextPicture(*game, "TEXT.SPR", lines);
  // The check after this needs the finished picture, so the dissolve must have placed all of its
  // pixels by the time it returns.
  DissolveTextPicture(*game, 500, 400, lines, 0);
  ExpectOnScreen(*game, 500, 400, b);
}

TEST(DataRoundTrip, MaskAndSpriteDrawThePartOverAnything) {
  // (screen AND mask) XOR sprite: the part where it is opaque, the screen untouched where it is not.
  TempDataFolder here;
  std::ofstream(here.dir.path() / "p.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='3' shape-rendering='crispEdges'>"
         "<rect x='2' y='0' width='3' height='2' fill='#ffc696'/></svg>";
  Art art;
  art.source = "p.svg";
  art.output = Output::Mask;
  std::vector<std::optional<Block>> slots(3);
  slots[1] = RenderArt(art, kBoardPalette, here.dir.path(), {});
  art.output = Output::Sprite;
  slots[2] = RenderArt(art, kBoardPalette, here.dir.path(), {});
  here.Put("PART.SPR", EncodeMemoryImage(EncodeBank(40, 2, slots)));

  test::TestGame game(here.dir.path());
  (*game).display.FilledBox(0, 0, 20, 20, 6);
  SpriteBank bank(40, 2);
  LoadSpriteBank(*game, "PART.SPR", bank);
  // The mask must go first. On background 6 the part gives 6 AND 0 = 0, then 0 XOR 9 = 9, and the
  // rest gives 6 AND 15 = 6, then 6 XOR 0 = 6. With the sprite first the part would be (6 XOR 9)
  // AND 0 = 0.
  DrawBankBlock(*game, 1, 1, 1, bank, 3);
  DrawBankBlock(*game, 1, 1, 2, bank, 5);
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 7; ++x) {
      // The rectangle at columns 2 to 4 and rows 0 and 1 of the source, moved by the drawing
      // position (1, 1).
      const bool part = x >= 3 && x <= 5 && y <= 2;
      EXPECT_EQ((*game).display.GetPixel(x, y), part ? 9 : 6) << x << "," << y;
    }
}

TEST(DataSet, EveryBuiltFilePassesTheChecks) {
  const Bytes text = FileBytes(fs::path(RI3_SOURCE_DIR) / "assets" / "manifest.txt");
  const Manifest m = ParseManifest(std::string(text.begin(), text.end()), "manifest.txt");
  for (const Entry& e : m.entries) {
    const fs::path p = fs::path(RI3_DATA_DIR) / e.file;
    // A missing file would otherwise read as empty bytes and be reported as a malformed one. This
    // stops at the first missing file, while the faults of a file that exists are all listed.
    ASSERT_TRUE(fs::exists(p)) << e.file;
    for (const auto& fault : CheckDataFile(e.file, FileBytes(p))) ADD_FAILURE() << fault;
  }
}

// The half-widths the face shape board measures on what the game's display shows: its own outline and scan.
std::array<int, kOutlineRows> MeasureOutlineOn(Game& game, int m1, int m2, int m3) {
  const FaceMeasures m = {0, static_cast<std::int16_t>(m1), static_cast<std::int16_t>(m2),
                          static_cast<std::int16_t>(m3)};
  // The measuring reads pixels back from the display, so the outline has to be drawn first, and
  // whatever art is already there takes part in the result.
  DrawFaceOutline(game.display, m, kOutlineCentre, kOutlineTop, kOutlineColour);
  return MeasureOutline(game.display);
}

// The outline is drawn over the real panel art and its widths must equal those of the test's own
// model, so art that the scan took for outline would show up as a wrong width. Each set of
// measures gets a new game, as an outline left from the set before would be measured too.
TEST(DataSet, TheFaceShapeBoardMeasuresOnlyTheOutline) {
  for (const auto& m : {std::array{21, 19, 14}, std::array{20, 16, 9}, std::array{24, 21, 18}}) {
    test::TestGame game(RI3_DATA_DIR);
    DrawPictureFile(*game, 220, 160, "BOARD1.SPR", 1);
    // Drawn after the panel because it lies on top of it, at (5, 23) within BOARD1.SPR.
    DrawPictureFile(*game, 225, 183, "BOARD1a.SPR", 1);
    const auto widths = MeasureOutlineOn(*game, m[0], m[1], m[2]);
    EXPECT_EQ(widths, test::ModelProfile(m)) << m[0] << " " << m[1] << " " << m[2];
    for (int row = 0; row < 11; ++row) EXPECT_EQ(widths[static_cast<std::size_t>(row)], 23) << row;
    EXPECT_EQ(widths[60], 0);
  }
}

TEST(DataSet, ClosingPicturesRepeatTheBackdropTiles) {
  // The field is tiled with BACK.SPR from (35, 100); a closing picture drawn at (x, y) must show the same
  // pixels.
  const Block tile = DecodeBlock(MemoryImageData(FileBytes(fs::path(RI3_DATA_DIR) / "BACK.SPR")));
  const struct {
    const char* file;
    int x, y;
  } closing[] = {{"BOARD1X.SPR", 220, 160}, {"BOARD2X.SPR", 168, 183}};
  for (const auto& c : closing) {
    const Block pic = DecodeTextPicture(FileBytes(fs::path(RI3_DATA_DIR) / c.file));
    // For BOARD1X.SPR and a tile of 95x93, the first pixel is tile column (220 - 35) % 95 = 90 and
    // row (160 - 100) % 93 = 60. Both closing pictures start right of and below the field's
    // corner, so the remainders are never negative.
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x)
        ASSERT_EQ(pic.At(x, y), tile.At((c.x + x - 35) % tile.width, (c.y + y - 100) % tile.height))
            << c.file << " " << x << "," << y;
  }
}

TEST(DataSet, PanelsShowTheUpButtonsWhereTheGameTestsThem) {
  // Every control a board tests a hot spot for stands on its panel in the "up" picture of its bank, and the
  // hot spot lies inside that picture. Places are screen coordinates; panels sit at (220, 160) and (168,
  // 183).
  const fs::path data(RI3_DATA_DIR);
  auto picture = [&](const char* f) { return DecodeBlock(MemoryImageData(FileBytes(data / f))); };
  // The decoded bank is a temporary; the lambda returns by value, so the block is copied out
  // before the bank is destroyed.
  auto slot = [&](const BankFormat& bank, int s) {
    return DecodeBank(MemoryImageData(FileBytes(data / std::string(bank.name))), bank.n,
                      bank.k)[static_cast<std::size_t>(s)];
  };
  struct Control {
    const char* panel;
    int panelX, panelY;
    Block up, pressed;
    int x, y;            // where the game draws the control
    int hx, hy, hw, hh;  // its hot spot
  };
  std::vector<Control> controls;
  for (int row = 0; row < 3; ++row) {
    const int y = 190 + 40 * row;
    controls.push_back({"BOARD1.SPR", 220, 160, slot(kFaceShapeButtons, 1), slot(kFaceShapeButtons, 3), 350,
                        y, 352, y + 2, 26, 23});
    controls.push_back({"BOARD1.SPR", 220, 160, slot(kFaceShapeButtons, 2), slot(kFaceShapeButtons, 4), 385,
                        y, 387, y + 2, 26, 23});
  }
  const Block okPressed = picture("BOARD1c.SPR");
  for (const char* panel : {"BOARD2.SPR", "BOARD3.SPR", "BOARD4.SPR", "BOARD5.SPR", "BOARD6.SPR"}) {
    controls.push_back(
        {panel, 168, 183, slot(kArrowBank, 1), slot(kArrowBank, 3), 402, 233, 403, 234, 30, 27});
    controls.push_back(
        {panel, 168, 183, slot(kArrowBank, 2), slot(kArrowBank, 4), 437, 233, 438, 234, 30, 27});
  }
  int switches = 0;
  for (const SelectionBoard& board : kSelectionBoards)
    if (board.switches) {
      // Control keeps only the pointer to the name, so the name has to end in a zero byte and
      // outlive the list.
      controls.push_back({board.panel.name.data(), 168, 183, slot(*board.switches, 1),
                          slot(*board.switches, 2), 402, 204, 403, 206, 63, 13});
      ++switches;
    }
  // Without this count, boards that lost their switches would drop out of the loop and the test
  // would still pass.
  EXPECT_EQ(switches, 3);

  for (const Control& c : controls) {
    SCOPED_TRACE(std::string(c.panel) + " control at " + std::to_string(c.x) + "," + std::to_string(c.y));
    const Block panel = picture(c.panel);
    EXPECT_NE(c.up.colours, c.pressed.colours);
    EXPECT_LE(c.x, c.hx);
    EXPECT_LE(c.y, c.hy);
    // The comparison is strict so that column hx + hw itself still lies in the picture: 352 + 26 =
    // 378 needs a button at 350 to be at least 29 wide. The next line does the same for the rows.
    EXPECT_LT(c.hx + c.hw, c.x + c.up.width);
    EXPECT_LT(c.hy + c.hh, c.y + c.up.height);
    for (int y = 0; y < c.up.height; ++y)
      for (int x = 0; x < c.up.width; ++x)
        ASSERT_EQ(panel.At(c.x - c.panelX + x, c.y - c.panelY + y), c.up.At(x, y)) << x << "," << y;
  }

  // OK: pressed at (350, 307) on the first board and (402, 279) on the others; the panels' OK up is the same
  // size, different from the pressed one, and covers the hot spots (352, 309) and (404, 281), 61 x 12.
  for (const auto& [panel, px, py, x, y] :
       {std::tuple{"BOARD1.SPR", 220, 160, 350, 307}, std::tuple{"BOARD4.SPR", 168, 183, 402, 279}}) {
    const Block p = picture(panel);
    // The up state of OK is cut out of the panel itself, at the place where the game draws the
    // pressed picture; on the first board that is (350 - 220, 307 - 160) = (130, 147).
    Block up{okPressed.width, okPressed.height, {}};
    for (int r = 0; r < up.height; ++r)
      for (int col = 0; col < up.width; ++col) up.colours.push_back(p.At(x - px + col, y - py + r));
    EXPECT_NE(up.colours, okPressed.colours) << panel;
    // The hot spot starts 2 pixels right of and below the button's corner on both boards, so the
    // picture must be at least 64 wide and 15 high.
    EXPECT_LT(2 + 61, okPressed.width);
    EXPECT_LT(2 + 12, okPressed.height);
    EXPECT_EQ(up.At(0, 0), 0) << panel;  // the button's outline
  }
}

// Four entries with different faults go through one run of the real builder, and the log must name
// them all, so the builder has to carry on after the first fault.
TEST(DataBuilder, AFileTheGameCannotUseFailsTheBuildByName) {
  test::TempDir dir;
  // A light grey square in the middle of the editing area: colour 14 where the board scans the outline.
  std::ofstream(dir.path() / "area.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120' shape-rendering='crispEdges'>"
         "<rect width='120' height='120' fill='#000000'/><rect x='70' y='50' width='4' height='4' "
         "fill='#ebebeb'/>"
         "</svg>";
  std::ofstream(dir.path() / "manifest.txt") << "picture BOARD1a.SPR source=area.svg\n"
                                                "picture BACK.SPR source=area.svg\n"
                                                "picture NOPE.SPR source=area.svg\n"
                                                "bank LOGO.SPR\n"
                                                "  slot 1 source=area.svg\n";
  const fs::path out = dir.path() / "out", log = dir.path() / "log.txt";
  test::ChildProcess build(
      {{RI3_DATABUILD, "--manifest", (dir.path() / "manifest.txt").string(), "--out", out.string()},
       {},
       test::Output::Inherit(),
       test::Output::ToFile(log)});
  ASSERT_TRUE(build.started());
  // Waiting also makes sure that the builder has finished writing the log before it is read below.
  EXPECT_NE(build.Wait(), 0);
  const std::string report = test::ReadFile(log);
  EXPECT_NE(report.find("BOARD1a.SPR"), std::string::npos) << report;
  // The square's top left pixel (70, 50), moved by the editing area's place on the screen, (225,
  // 183).
  EXPECT_NE(report.find("colour 14 at screen (295, 233)"), std::string::npos) << report;
  EXPECT_NE(report.find("BACK.SPR"), std::string::npos) << report;  // 120x120, not the tile's 95x93
  EXPECT_NE(report.find("must be 95x93"), std::string::npos) << report;
  EXPECT_NE(report.find("NOPE.SPR (manifest.txt:3): not a file the game opens"), std::string::npos) << report;
  EXPECT_NE(report.find("LOGO.SPR (manifest.txt:4): the game reads it as a picture"), std::string::npos)
      << report;
  // A refused file must not be left in the output folder, where a later run could pick it up as
  // built.
  EXPECT_FALSE(fs::exists(out / "BOARD1a.SPR"));
}

}  // namespace
}  // namespace ri3::data
