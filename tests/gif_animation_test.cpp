// The animated GIF of a run, decoded again with giflib: the colours shown, only what changed, the delays.

#include "record/gif_animation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/gif_reader.hpp"

namespace ri3 {
namespace {

using test::DecodedGif;
using test::DecodeGif;
using test::GifCanvas;
using test::GifFrameInfo;

// A register value as a monitor shows it: round(v * 255 / 63).
std::uint32_t Shown(const Rgb6& c) {
  // Rounds to the nearest step: 63 gives 255, and 31 gives 125.48, so 125.
  auto e = [](int v) { return static_cast<std::uint32_t>(std::lround(v * 255.0 / 63.0)); };
  return e(c.red) << 16 | e(c.green) << 8 | e(c.blue);
}

// What the display shows, worked out pixel by pixel through its registers.
GifCanvas Expected(const Display& d) {
  // Row by row from the top left, 0xRRGGBB per pixel, the layout the decoded canvases are compared
  // in.
  GifCanvas out(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      out[static_cast<std::size_t>(y * kScreenWidth + x)] = Shown(d.ReadRegister(d.GetPixel(x, y)));
  return out;
}

ScreenPicture Picture(const Display& d, bool arrow = false, int x = 0, int y = 0) {
  ScreenPicture p;
  ComposePicture(d, arrow, x, y, p);
  return p;
}

// The result of decoding one file: canvases[i] is the whole picture as it stands once frame i is
// drawn, not just the part that frame holds.
struct Decoded {
  DecodedGif gif;
  std::vector<GifCanvas> canvases;
  std::vector<long long> starts;
};

Decoded Decode(const std::vector<std::uint8_t>& bytes) {
  Decoded out;
  const auto gif = DecodeGif(std::string(bytes.begin(), bytes.end()),
                             [&](std::size_t, long long at, const GifFrameInfo&, const GifCanvas& canvas) {
                               out.canvases.push_back(canvas);
                               out.starts.push_back(at);
                             });
  // An EXPECT, because gtest's ASSERT macros need a function returning void. An unreadable file
  // therefore comes back with an empty frame list, and tests that index frames assert the count
  // first.
  EXPECT_TRUE(gif.has_value()) << "giflib cannot read the animation";
  if (gif) out.gif = *gif;
  return out;
}

Display Board() {
  Display d;
  d.EnterGraphicsMode();
  // Sixteen odd colours, none of them black or white, each in a box of its own.
  for (int i = 0; i < 16; ++i) d.WriteRegister(i, 3 + i * 3, 60 - i * 2, 7 + (i * 11) % 50);
  // Sixteen boxes of 40 columns span the 640-pixel width. Box i starts at x = 40 * i and covers
  // rows 100 to 300, 201 in all; the frame rectangles expected below rest on these numbers.
  for (int i = 0; i < 16; ++i) d.FilledBox(i * 40, 100, i * 40 + 39, 300, i);
  return d;
}

// Each picture is shown at its start time, and Finish gives the end of the last one. The expected
// canvas is taken right after each Show, before the display changes again.
TEST(GifAnimation, EveryFrameGivesBackTheColoursShownAndHoldsOnlyWhatChanged) {
  Display d = Board();
  GifAnimation gif(1, 1);
  gif.Show(Picture(d), 0);
  std::vector<GifCanvas> want{Expected(d)};
  d.WriteRegister(5, 63, 0, 31);  // recolours the sixth box only
  gif.Show(Picture(d), 40'000);
  want.push_back(Expected(d));
  d.FilledBox(600, 400, 609, 419, 2);  // a small box drawn below
  gif.Show(Picture(d), 100'000);
  want.push_back(Expected(d));
  const Decoded decoded = Decode(gif.Finish(150'000));
  ASSERT_EQ(decoded.canvases.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(decoded.canvases[i] == want[i]) << "frame " << i;
  const auto& frames = decoded.gif.frames;
  EXPECT_EQ(decoded.gif.width, 640);
  EXPECT_EQ(decoded.gif.height, 480);
  // Nothing comes before the first frame, so it has to cover the whole screen.
  EXPECT_EQ(frames[0].w * frames[0].h, 640 * 480);
  EXPECT_EQ(frames[1].x, 200);  // exactly the recoloured box
  EXPECT_EQ(frames[1].y, 100);
  EXPECT_EQ(frames[1].w, 40);
  EXPECT_EQ(frames[1].h, 201);
  EXPECT_EQ(frames[2].x, 600);
  EXPECT_EQ(frames[2].y, 400);
  EXPECT_EQ(frames[2].w, 10);
  EXPECT_EQ(frames[2].h, 20);
  for (const auto& f : frames) EXPECT_EQ(f.colours, 16);  // the registers are the palette
}

TEST(GifAnimation, DelaysAreHundredthsWithTheRemainderCarried) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> shown;  // a new picture at each time (microseconds)
    // The time given to Finish, which closes the last picture.
    std::uint64_t end;
    // In hundredths of a second, one per frame written; a dropped picture has no entry.
    std::vector<int> delays;
  };
  // A delay is the rounded next start minus the rounded own start, both counted from the first
  // picture. Two starts that round alike leave the earlier picture no time: 20'000 and 24'000 both
  // give 2, so only the later one stays, from 2 to 5.
  const Case cases[] = {
      {"whole hundredths", {0, 30'000, 60'000}, 100'000, {3, 3, 4}},
      {"rounded starts: 0, 1.24, 3.76, 7.0 -> 0, 1, 4, 7",
       {0, 12'400, 37'600, 70'000},
       100'400,
       {1, 3, 3, 3}},
      {"3.3 ms steps: each start rounds on its own, none drifts",
       {0, 3'300, 6'600, 9'900, 13'200},
       16'500,
       {1, 1}},  // 0.33 -> 0 (dropped), 0.66 -> 1, 0.99 -> 1 (dropped), 1.32 -> 1 (kept), end 1.65 -> 2
      {"a picture shown under half a hundredth gives way", {0, 20'000, 24'000}, 50'000, {2, 3}},
      {"the clock starts at the first picture", {5'000'000, 5'030'000}, 5'100'000, {3, 7}},
      {"a picture the recording ends on before its hundredth is not shown", {0, 50'000}, 52'000, {5}},
  };
  for (const auto& c : cases) {
    Display d = Board();
    GifAnimation gif(1, 1);
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      // A different pixel each time, in a colour from 1 to 15, so each Show brings a new picture
      // and only timing can drop a frame.
      d.SetPixel(static_cast<int>(i), 0, static_cast<int>(i % 15) + 1);
      gif.Show(Picture(d), c.shown[i]);
    }
    const Decoded decoded = Decode(gif.Finish(c.end));
    std::vector<int> delays;
    for (const auto& f : decoded.gif.frames) delays.push_back(f.delay);
    EXPECT_EQ(delays, c.delays) << c.what;
    const double seconds = static_cast<double>(c.end - c.shown.front()) / 1e6;
    // Since starts are rounded and not the delays, errors do not add up: the total is off by at
    // most half a hundredth. For 16'500 microseconds it is 2 hundredths, 0.0035 s too long. The
    // 1e-9 allows for floating-point error.
    EXPECT_LE(std::abs(static_cast<double>(decoded.gif.totalDelay) / 100 - seconds), 0.005 + 1e-9) << c.what;
  }
}

TEST(GifAnimation, OnlyAChangeThePlayerCanSeeMakesAFrame) {
  Display d = Board();
  // Two registers made equal, so that pixels can change their colour number without changing what
  // is seen.
  d.WriteRegister(3, 0, 0, 0);
  d.WriteRegister(4, 0, 0, 0);
  GifAnimation gif(1, 1);
  gif.Show(Picture(d), 0);
  gif.Show(Picture(d), 20'000);        // the same picture again
  d.FilledBox(120, 100, 159, 300, 4);  // colour 4 over colour 3: both black, nothing to see
  gif.Show(Picture(d), 50'000);
  d.WriteRegister(4, 63, 63, 0);  // now it shows
  gif.Show(Picture(d), 80'000);
  const Decoded decoded = Decode(gif.Finish(100'000));
  ASSERT_EQ(decoded.gif.frames.size(), 2u);
  // The first frame runs on to 80'000; the unseen changes at 20'000 and 50'000 neither split nor
  // restart it.
  EXPECT_EQ(decoded.gif.frames[0].delay, 8);
  EXPECT_EQ(decoded.gif.frames[1].delay, 2);
  EXPECT_TRUE(decoded.canvases[1] == Expected(d));
  // Colour 4 now fills box 3 as well as its own box 4, so the change begins at 3 * 40.
  EXPECT_EQ(decoded.gif.frames[1].x, 120);
}

// A GIF delay is a 16-bit field, at most 65535 hundredths, so a longer showing has to be spread
// over several frames.
TEST(GifAnimation, AShowingLongerThanOneFrameCanCarryKeepsItsLengthAndPicture) {
  Display d = Board();
  GifAnimation gif(1, 1);
  gif.Show(Picture(d), 0);
  d.SetPixel(0, 0, 9);
  gif.Show(Picture(d), 1'400'000'000);  // 1400 s later: 140000 hundredths
  const Decoded decoded = Decode(gif.Finish(1'400'500'000));
  ASSERT_EQ(decoded.gif.frames.size(), 4u);  // 65535 + 65535 + 8930, then the change
  EXPECT_EQ(decoded.gif.frames[0].delay, 65535);
  EXPECT_EQ(decoded.gif.frames[1].delay, 65535);
  EXPECT_EQ(decoded.gif.frames[2].delay, 140000 - 2 * 65535);
  // The last 500'000 microseconds, counted from the change and not from the start.
  EXPECT_EQ(decoded.gif.frames[3].delay, 50);
  EXPECT_TRUE(decoded.canvases[2] == decoded.canvases[0]);  // the extra frames change nothing
  EXPECT_TRUE(decoded.canvases[3] == Expected(d));
}

TEST(GifAnimation, ScaleEnlargesEveryPixelAndTheArrowBringsItsTwoColours) {
  Display d = Board();
  GifAnimation gif(2, 1);
  gif.Show(Picture(d, true, 100, 150), 0);
  const Decoded decoded = Decode(gif.Finish(10'000));
  ASSERT_EQ(decoded.canvases.size(), 1u);
  EXPECT_EQ(decoded.gif.width, 1280);
  EXPECT_EQ(decoded.gif.height, 960);
  // Sixteen registers plus the arrow's black and white make 18 colours, and GIF colour tables come
  // in powers of two, so 32.
  EXPECT_EQ(decoded.gif.frames[0].colours, 32);
  const GifCanvas& c = decoded.canvases[0];
  const GifCanvas want = Expected(d);
  auto at = [&](int x, int y) { return c[static_cast<std::size_t>(y * 1280 + x)]; };
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      // The 11 by 16 box holding the arrow is left out, since Expected knows only the display's
      // own pixels.
      const bool arrowBox = x >= 100 && x < 111 && y >= 150 && y < 166;
      if (arrowBox) continue;
      const std::uint32_t w = want[static_cast<std::size_t>(y * kScreenWidth + x)];
      // Each screen pixel must fill a 2 by 2 block of the enlarged canvas.
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) wrong += at(2 * x + dx, 2 * y + dy) != w;
    }
  EXPECT_EQ(wrong, 0);
  // Canvas coordinates are doubled: (200, 300) is screen pixel (100, 150), where the arrow was
  // placed, and (203, 311) falls in pixel (101, 155).
  EXPECT_EQ(at(200, 300), 0x000000u);  // the tip: black outline
  EXPECT_EQ(at(203, 311), 0xFFFFFFu);  // inside: white, a colour no register has
}

TEST(GifAnimation, TheFileIsTheSameWhateverTheNumberOfThreads) {
  // Replays one fixed sequence of palette changes, boxes and arrow positions, so the thread count
  // is the only thing that differs between calls.
  auto make = [](int threads) {
    Display d = Board();
    GifAnimation gif(1, threads);
    for (int i = 0; i < 40; ++i) {
      // The mask keeps values within a register's 0 to 63: at i = 39, 273 & 63 is 17.
      d.WriteRegister(i % 16, (i * 7) & 63, (i * 5) & 63, 20);
      d.FilledBox(i * 13, i * 9, i * 13 + 30, i * 9 + 40, i & 15);
      gif.Show(Picture(d, i % 3 == 0, i * 11, i * 7), static_cast<std::uint64_t>(i) * 30'000);
    }
    // Ends 30'000 microseconds after the last picture, so each of the 40 gets 3 hundredths and
    // none is dropped.
    return gif.Finish(40 * 30'000);
  };
  const auto one = make(1);
  // Compares the encoded bytes themselves, which is stricter than comparing decoded pictures.
  EXPECT_TRUE(make(3) == one);
  EXPECT_TRUE(make(8) == one);
  EXPECT_EQ(Decode(one).gif.frames.size(), 40u);
}

// Finish without a Show before it still has to yield a readable file: one frame, with its first
// pixel black.
TEST(GifAnimation, ARecordingThatSawNothingIsStillAPicture) {
  GifAnimation gif(1, 1);
  const Decoded decoded = Decode(gif.Finish(0));
  ASSERT_EQ(decoded.canvases.size(), 1u);
  EXPECT_EQ(decoded.canvases[0][0], 0u);
}

}  // namespace
}  // namespace ri3
