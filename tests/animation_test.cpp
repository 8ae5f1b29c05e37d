// The animations of a run, in every format of the table, each decoded again by its reader below: the colours
// shown, only what changed, and delays that every viewer plays as the run was.

#include "record/animation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "record/animation_formats.hpp"
#include "tests/support/gif_reader.hpp"
#include "tests/support/webp_reader.hpp"

namespace ri3 {
namespace {

using test::GifCanvas;

// What only one format does is checked for that format.
bool IsGif(const AnimationFormat& format) {
  return format.extension == ".gif";
}
bool IsWebp(const AnimationFormat& format) {
  return format.extension == ".webp";
}

const AnimationFormat& Webp() {
  return AnimationFormatOf("run.webp");
}

// A register value as a monitor shows it: round(v * 255 / 63).
std::uint32_t Shown(const Rgb6& c) {
  // 63 becomes 255 and 31 becomes 125 (125.48 rounded), so full intensity reaches full white.
  auto e = [](int v) { return static_cast<std::uint32_t>(std::lround(v * 255.0 / 63.0)); };
  return e(c.red) << 16 | e(c.green) << 8 | e(c.blue);
}

// What the display shows, worked out pixel by pixel through its registers.
GifCanvas Expected(const Display& d) {
  // Built from GetPixel and ReadRegister without ComposePicture, so a mistake in composing a
  // picture cannot hide in the expected canvas as well. It has no arrow.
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

// Either file as a viewer plays it.
struct Decoded {
  // Both formats are brought to hundredths of a second here, so one list of expected delays serves
  // both. loops stays -1 for a GIF, because its branch of Decode does not set it.
  int width = 0, height = 0;
  struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
    long long delay = 0;  // hundredths
    int colours = 0;      // GIF: entries of its colour table
    bool blends = false;  // WebP: drawn over the frame below
  };
  std::vector<Frame> frames;
  std::vector<GifCanvas> canvases;
  std::vector<long long> starts;  // hundredths
  long long total = 0;            // hundredths
  int loops = -1;
};

Decoded ReadGif(const std::string& file) {
  Decoded out;
  EXPECT_EQ(file.substr(0, 6), "GIF89a");
  const auto gif = test::DecodeGif(
      file, [&](std::size_t, long long at, const test::GifFrameInfo& f, const GifCanvas& canvas) {
        out.frames.push_back({f.x, f.y, f.w, f.h, f.delay, f.colours, false});
        out.canvases.push_back(canvas);
        out.starts.push_back(at);
      });
  EXPECT_TRUE(gif.has_value()) << "giflib cannot read the animation";
  if (gif) {
    out.width = gif->width;
    out.height = gif->height;
    out.total = gif->totalDelay;
    out.loops = gif->loops;
  }
  return out;
}

Decoded ReadWebp(const std::string& file) {
  Decoded out;
  EXPECT_EQ(file.substr(8, 4), "WEBP");
  const auto webp = test::DecodeWebp(
      file, [&](std::size_t, long long at, const test::WebpFrameInfo& f, const GifCanvas& canvas) {
        EXPECT_EQ(f.durationMs % 10, 0) << "a WebP delay is whole hundredths, as the GIF's";
        EXPECT_TRUE(f.lossless);
        out.frames.push_back({f.x, f.y, f.w, f.h, f.durationMs / 10, 0, f.blends});
        out.canvases.push_back(canvas);
        out.starts.push_back(at / 10);
      });
  EXPECT_TRUE(webp.has_value()) << "libwebp cannot read the animation";
  if (webp) {
    EXPECT_TRUE(webp->animated || webp->frames.size() == 1);
    out.width = webp->width;
    out.height = webp->height;
    out.total = webp->totalMs / 10;
    out.loops = webp->loops;
  }
  return out;
}

// How each format of the table is read back. A format without its reader here fails every test below.
struct Reader {
  std::string_view extension;
  Decoded (*read)(const std::string& file);
};
constexpr Reader kReaders[] = {{".gif", ReadGif}, {".webp", ReadWebp}};

std::string AsText(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

Decoded Decode(const AnimationFormat& format, const std::vector<std::uint8_t>& bytes) {
  for (const Reader& reader : kReaders)
    if (reader.extension == format.extension) return reader.read(AsText(bytes));
  ADD_FAILURE() << "no reader for " << format.name << " animations: the tests cannot tell what they hold";
  return {};
}

// Gathers the delays so that one comparison covers their number, order and values.
std::vector<long long> Delays(const Decoded& d) {
  std::vector<long long> delays;
  for (const auto& f : d.frames) delays.push_back(f.delay);
  return delays;
}

// The common starting picture. The registers stay within 0..63 (red 3..48, green 60..30, blue
// 7..56), and even colour 0, the background, is not black, so a canvas left at zero cannot pass
// for it.
Display Board() {
  Display d;
  d.EnterGraphicsMode();
  // Sixteen odd colours, none of them black or white, each in a box of its own.
  for (int i = 0; i < 16; ++i) d.WriteRegister(i, 3 + i * 3, 60 - i * 2, 7 + (i * 11) % 50);
  // The boxes are 40 wide and 201 high, since both end rows count, and together span all 640
  // columns; box 5 starts at x 200.
  for (int i = 0; i < 16; ++i) d.FilledBox(i * 40, 100, i * 40 + 39, 300, i);
  return d;
}

TEST(Animation, EveryFrameGivesBackTheColoursShownAndHoldsOnlyWhatChanged) {
  for (const AnimationFormat& format : AnimationFormats()) {
    SCOPED_TRACE(std::string(format.name));
    Display d = Board();
    const auto animation = MakeAnimation(format, 1, 1);
    animation->Show(Picture(d), 0);
    std::vector<GifCanvas> want{Expected(d)};
    d.WriteRegister(5, 63, 0, 31);  // recolours the sixth box only
    animation->Show(Picture(d), 40'000);
    want.push_back(Expected(d));
    d.FilledBox(600, 400, 609, 419, 2);  // a small box drawn below
    animation->Show(Picture(d), 100'000);
    want.push_back(Expected(d));
    const Decoded decoded = Decode(format, animation->Finish(150'000));
    ASSERT_EQ(decoded.canvases.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(decoded.canvases[i] == want[i]) << "frame " << i;
    const auto& frames = decoded.frames;
    EXPECT_EQ(decoded.width, 640);
    EXPECT_EQ(decoded.height, 480);
    EXPECT_EQ(frames[0].w * frames[0].h, 640 * 480);
    EXPECT_EQ(frames[1].x, 200);  // exactly the recoloured box
    EXPECT_EQ(frames[1].y, 100);
    EXPECT_EQ(frames[1].w, 40);
    EXPECT_EQ(frames[1].h, 201);
    EXPECT_EQ(frames[2].x, 600);
    EXPECT_EQ(frames[2].y, 400);
    EXPECT_EQ(frames[2].w, 10);
    EXPECT_EQ(frames[2].h, 20);
    EXPECT_EQ(decoded.loops, 0);  // played for ever
    if (IsGif(format)) {
      // A frame's table holds the colours it draws, no more: the sixteen registers, then one each.
      EXPECT_EQ(frames[0].colours, 16);
      EXPECT_EQ(frames[1].colours, 2);
      EXPECT_EQ(frames[2].colours, 2);
    } else if (IsWebp(format)) {
      EXPECT_FALSE(frames[0].blends);
      EXPECT_FALSE(frames[2].blends);  // every pixel of its rectangle changed: nothing shows through
    }
  }
}

TEST(Animation, AGifFrameHasAnEntryForEachColourItDrawsAndOneForWhatShowsThrough) {
  Display d;
  d.EnterGraphicsMode();
  // Sixteen registers showing two colours, blue and red in turn, each in a box of its own.
  for (int i = 0; i < 16; ++i) d.WriteRegister(i, i % 2 ? 63 : 0, 0, i % 2 ? 0 : 40);
  for (int i = 0; i < 16; ++i) d.FilledBox(i * 40, 100, i * 40 + 39, 300, i);
  const auto animation = MakeAnimation(AnimationFormatOf("run.gif"), 1, 1);
  animation->Show(Picture(d), 0);
  std::vector<GifCanvas> want{Expected(d)};
  d.FilledBox(10, 110, 629, 119, 5);  // a red band: over the red boxes it changes nothing
  animation->Show(Picture(d), 40'000);
  want.push_back(Expected(d));
  const Decoded decoded = ReadGif(AsText(animation->Finish(100'000)));
  ASSERT_EQ(decoded.canvases.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(decoded.canvases[i] == want[i]) << "frame " << i;
  EXPECT_EQ(decoded.frames[0].colours, 2);  // blue and red
  EXPECT_EQ(decoded.frames[1].x, 10);       // from the first blue box under the band to the last
  EXPECT_EQ(decoded.frames[1].w, 590);
  EXPECT_EQ(decoded.frames[1].colours, 2);  // red, and the red boxes showing through
}

TEST(Animation, AWebpFrameStartsOnAnEvenPixelAndStillShowsOnlyWhatChanged) {
  Display d = Board();
  const auto webp = MakeAnimation(Webp(), 1, 1);
  webp->Show(Picture(d), 0);
  d.FilledBox(301, 203, 305, 204, 9);  // odd corner
  webp->Show(Picture(d), 50'000);
  const Decoded decoded = Decode(Webp(), webp->Finish(100'000));
  ASSERT_EQ(decoded.frames.size(), 2u);
  EXPECT_EQ(decoded.frames[1].x, 300);
  EXPECT_EQ(decoded.frames[1].y, 202);
  EXPECT_EQ(decoded.frames[1].w, 6);
  EXPECT_EQ(decoded.frames[1].h, 3);
  EXPECT_TRUE(decoded.frames[1].blends);  // the column and the row outside the box show what was there
  EXPECT_TRUE(decoded.canvases[1] == Expected(d));
}

TEST(Animation, DelaysAreHundredthsOfAtLeastTwoAndTheLastPictureIsHeld) {
  struct Case {
    const char* what;
    std::vector<std::uint64_t> shown;  // a new picture at each time (microseconds)
    std::uint64_t end;
    std::vector<long long> delays;
    std::vector<std::size_t> pictures;  // which of the pictures each frame shows
  };
  const Case cases[] = {
      {"whole hundredths", {0, 30'000, 60'000}, 100'000, {3, 3, 4 + 300}, {0, 1, 2}},
      {"rounded starts 0, 1.24, 3.76, 7.0 -> 0, 1, 4, 7: the second gives way to the third, which starts at "
       "0",
       {0, 12'400, 37'600, 70'000},
       100'400,
       {4, 3, 3 + 300},
       {1, 2, 3}},
      {"a fade's steps of one hundredth: every other step, each shown for two",
       {0, 10'000, 20'000, 30'000, 40'000, 50'000, 60'000, 70'000, 80'000, 90'000},
       100'000,
       {2, 2, 2, 2, 2 + 300},
       {1, 3, 5, 7, 9}},
      {"3.3 ms steps from 0.1 s: all within two hundredths, the last of them stays",
       {0, 100'000, 103'300, 106'600, 109'900, 113'200},
       116'500,
       {10, 2 + 300},
       {0, 5}},
      {"a picture shown under two hundredths gives way to the next",
       {0, 20'000, 30'000},
       60'000,
       {2, 4 + 300},
       {0, 2}},
      {"the clock starts at the first picture", {5'000'000, 5'030'000}, 5'100'000, {3, 7 + 300}, {0, 1}},
      {"the picture the recording ends on, shown for no time, is the last frame",
       {0, 50'000},
       50'000,
       {5, 300},
       {0, 1}},
      {"and shown for one hundredth it is held as long", {0, 50'000}, 60'000, {5, 1 + 300}, {0, 1}},
  };
  for (const AnimationFormat& format : AnimationFormats())
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(format.name) + ": " + c.what);
      Display d = Board();
      const auto animation = MakeAnimation(format, 1, 1);
      std::vector<GifCanvas> pictures;
      for (std::size_t i = 0; i < c.shown.size(); ++i) {
        d.SetPixel(static_cast<int>(i) * 2, 0, static_cast<int>(i % 15) + 1);
        animation->Show(Picture(d), c.shown[i]);
        pictures.push_back(Expected(d));
      }
      const Decoded decoded = Decode(format, animation->Finish(c.end));
      EXPECT_EQ(Delays(decoded), c.delays);
      ASSERT_EQ(decoded.canvases.size(), c.pictures.size());
      for (std::size_t f = 0; f < c.pictures.size(); ++f)
        EXPECT_TRUE(decoded.canvases[f] == pictures[c.pictures[f]]) << "frame " << f;
      for (const auto& f : decoded.frames) EXPECT_GE(f.delay, 2);
      const double seconds = static_cast<double>(c.end - c.shown.front()) / 1e6 + 3;
      EXPECT_LE(std::abs(static_cast<double>(decoded.total) / 100 - seconds), 0.005 + 1e-9);
    }
}

TEST(Animation, OnlyAChangeThePlayerCanSeeMakesAFrame) {
  for (const AnimationFormat& format : AnimationFormats()) {
    SCOPED_TRACE(std::string(format.name));
    Display d = Board();
    d.WriteRegister(3, 0, 0, 0);
    d.WriteRegister(4, 0, 0, 0);
    const auto animation = MakeAnimation(format, 1, 1);
    animation->Show(Picture(d), 0);
    animation->Show(Picture(d), 20'000);  // the same picture again
    d.FilledBox(120, 100, 159, 300, 4);   // colour 4 over colour 3: both black, nothing to see
    animation->Show(Picture(d), 50'000);
    d.WriteRegister(4, 63, 63, 0);  // now it shows
    animation->Show(Picture(d), 80'000);
    const Decoded decoded = Decode(format, animation->Finish(100'000));
    ASSERT_EQ(decoded.frames.size(), 2u);
    EXPECT_EQ(Delays(decoded), (std::vector<long long>{8, 2 + 300}));
    EXPECT_TRUE(decoded.canvases[1] == Expected(d));
    EXPECT_EQ(decoded.frames[1].x, 120);
  }
}

TEST(Animation, AShowingLongerThanOneFrameCanCarryKeepsItsLengthAndPicture) {
  struct Case {
    std::string_view extension;
    std::uint64_t gap;  // hundredths until the change
    std::vector<long long> delays;
  };
  const Case cases[] = {
      {".gif", 140'000, {65535, 65535, 140'000 - 2 * 65535, 50 + 300}},
      // One hundredth over: the rest is not left to a frame of one hundredth.
      {".gif", 65536, {65533, 3, 50 + 300}},
      {".webp", 140'000, {140'000, 50 + 300}},
      {".webp", 1'700'000, {1'677'721, 1'700'000 - 1'677'721, 50 + 300}},
  };
  for (const AnimationFormat& format : AnimationFormats())
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                            [&](const Case& c) { return c.extension == format.extension; }))
        << "no case for " << format.name << "'s longest frame";
  for (const auto& c : cases) {
    const AnimationFormat& format = AnimationFormatOf("run" + std::string(c.extension));
    SCOPED_TRACE(std::string(format.name) + " " + std::to_string(c.gap));
    Display d = Board();
    const auto animation = MakeAnimation(format, 1, 1);
    animation->Show(Picture(d), 0);
    const GifCanvas before = Expected(d);
    d.SetPixel(0, 0, 9);
    animation->Show(Picture(d), c.gap * 10'000);
    const Decoded decoded = Decode(format, animation->Finish(c.gap * 10'000 + 500'000));
    EXPECT_EQ(Delays(decoded), c.delays);
    for (std::size_t f = 0; f + 1 < decoded.canvases.size(); ++f)
      EXPECT_TRUE(decoded.canvases[f] == before) << "the extra frames change nothing";
    EXPECT_TRUE(decoded.canvases.back() == Expected(d));
  }
}

TEST(Animation, ScaleEnlargesEveryPixelAndTheArrowBringsItsTwoColours) {
  for (const AnimationFormat& format : AnimationFormats()) {
    SCOPED_TRACE(std::string(format.name));
    Display d = Board();
    const auto animation = MakeAnimation(format, 2, 1);
    animation->Show(Picture(d, true, 100, 150), 0);
    d.FilledBox(301, 203, 305, 204, 9);  // an odd corner: even in the file's pixels at scale 2
    animation->Show(Picture(d, true, 100, 150), 100'000);
    const Decoded decoded = Decode(format, animation->Finish(110'000));
    ASSERT_EQ(decoded.canvases.size(), 2u);
    EXPECT_EQ(decoded.width, 1280);
    EXPECT_EQ(decoded.height, 960);
    if (IsGif(format)) {
      EXPECT_EQ(decoded.frames[0].colours, 32);
    }
    EXPECT_EQ(decoded.frames[1].x, 602);
    EXPECT_EQ(decoded.frames[1].y, 406);
    const GifCanvas& c = decoded.canvases[1];
    const GifCanvas want = Expected(d);
    auto at = [&](int x, int y) { return c[static_cast<std::size_t>(y * 1280 + x)]; };
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool arrowBox = x >= 100 && x < 111 && y >= 150 && y < 166;
        if (arrowBox) continue;
        const std::uint32_t w = want[static_cast<std::size_t>(y * kScreenWidth + x)];
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) wrong += at(2 * x + dx, 2 * y + dy) != w;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(at(200, 300), 0x000000u);  // the tip: black outline
    EXPECT_EQ(at(203, 311), 0xFFFFFFu);  // inside: white, a colour no register has
  }
}

TEST(Animation, TheFileIsTheSameWhateverTheNumberOfThreads) {
  for (const AnimationFormat& format : AnimationFormats()) {
    SCOPED_TRACE(std::string(format.name));
    auto make = [&](int threads) {
      Display d = Board();
      const auto animation = MakeAnimation(format, 1, threads);
      for (int i = 0; i < 40; ++i) {
        d.WriteRegister(i % 16, (i * 7) & 63, (i * 5) & 63, 20);
        d.FilledBox(i * 13, i * 9, i * 13 + 30, i * 9 + 40, i & 15);
        animation->Show(Picture(d, i % 3 == 0, i * 11, i * 7), static_cast<std::uint64_t>(i) * 30'000);
      }
      return animation->Finish(40 * 30'000);
    };
    const auto one = make(1);
    EXPECT_TRUE(make(3) == one);
    EXPECT_TRUE(make(8) == one);
    EXPECT_EQ(Decode(format, one).frames.size(), 40u);
  }
}

TEST(Animation, ARecordingThatSawNothingIsStillAPicture) {
  for (const AnimationFormat& format : AnimationFormats()) {
    SCOPED_TRACE(std::string(format.name));
    const auto animation = MakeAnimation(format, 1, 1);
    const Decoded decoded = Decode(format, animation->Finish(0));
    ASSERT_EQ(decoded.canvases.size(), 1u);
    EXPECT_EQ(decoded.canvases[0][0], 0u);
    // A WebP of one frame over the whole canvas is written as a still picture.
    EXPECT_EQ(Delays(decoded), std::vector<long long>{IsWebp(format) ? 0 : 300});
  }
}

TEST(Animation, TheFormatIsTheFileNames) {
  EXPECT_EQ(AnimationFormatOf("run.webp").name, "WebP");
  EXPECT_EQ(AnimationFormatOf("/a/b/RUN.WebP").name, "WebP");
  EXPECT_EQ(AnimationFormatOf("run.gif").name, "GIF");
  EXPECT_EQ(AnimationFormatOf("run").name, "GIF");
  EXPECT_EQ(AnimationFormatOf("webp").name, "GIF");
  EXPECT_EQ(AnimationFormatOf("run.webp.gif").name, "GIF");
  EXPECT_TRUE(HasAnimationExtension("x.GIF"));
  EXPECT_TRUE(HasAnimationExtension("x.webp"));
  EXPECT_FALSE(HasAnimationExtension("x.txt"));
  EXPECT_FALSE(HasAnimationExtension(".webp"));
  // Every format is told by its own extension, in any letter case, and makes its own file.
  for (const AnimationFormat& format : AnimationFormats()) {
    std::string upper(format.extension);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(&AnimationFormatOf("run" + upper), &format) << format.name;
    EXPECT_TRUE(HasAnimationExtension("run" + std::string(format.extension))) << format.name;
    ASSERT_NE(format.encoder, nullptr) << format.name;
  }
  // A format whose encoder is not built here (as in the browser) makes no animation.
  const AnimationFormat unbuilt{".x", "X", "an X", nullptr};
  EXPECT_THROW(MakeAnimation(unbuilt, 1, 1), std::logic_error);
}

}  // namespace
}  // namespace ri3
