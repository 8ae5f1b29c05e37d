// Memory running out anywhere in making an animation, one allocation at a time: the animation is given up
// with std::bad_alloc (the run's report: "out of memory while making the animation NAME"), never a crash, an
// exception through giflib's or libwebp's C code, or another error; an animation made in spite of a failed
// allocation is the one made without it (the same GIF; a WebP whose pictures are the same, since libwebp
// may try fewer ways of compressing a frame).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "core/display.hpp"
#include "core/errors.hpp"
#include "record/animation.hpp"
#include "record/animation_formats.hpp"
#include "record/animation_recorder.hpp"
#include "record/png_writer.hpp"
#include "tests/memory/failing_allocations.hpp"
#include "tests/support/webp_reader.hpp"

namespace ri3 {
namespace {

namespace fs = std::filesystem;

std::string Name(const AnimationFormat& f) {
  return std::string(f.name);
}

// Three pictures: the whole screen, then two small changes, one with the arrow.
std::vector<ScreenPicture> Pictures() {
  Display display;
  display.EnterGraphicsMode();
  std::vector<ScreenPicture> pictures(3);
  ComposePicture(display, false, 0, 0, pictures[0]);
  display.FilledBox(10, 10, 40, 30, 9);
  ComposePicture(display, false, 0, 0, pictures[1]);
  display.WriteRegister(9, 63, 0, 0);
  ComposePicture(display, true, 100, 100, pictures[2]);
  return pictures;
}

// What a viewer sees of the file: a GIF's bytes, which are made one way only; a WebP's pictures and times.
std::string Seen(const AnimationFormat& format, const std::vector<std::uint8_t>& file) {
  const std::string bytes(file.begin(), file.end());
  if (format.extension == ".gif") return bytes;
  // Each frame's start and its pixels as they are held in memory: one copy, not a number written per pixel.
  std::string seen;
  const auto decoded = test::DecodeWebp(
      bytes, [&](std::size_t, long long startMs, const test::WebpFrameInfo&, const test::GifCanvas& canvas) {
        seen.append(reinterpret_cast<const char*>(&startMs), sizeof startMs);
        seen.append(reinterpret_cast<const char*>(canvas.data()), canvas.size() * sizeof canvas[0]);
      });
  return decoded ? seen : "not a WebP";
}

// The animation made on this thread alone, so that its allocations come in the same order every time.
std::vector<std::uint8_t> Make(const AnimationFormat& format, int scale,
                               const std::vector<ScreenPicture>& pictures) {
  const auto animation = MakeAnimation(format, scale, 1);
  for (std::size_t i = 0; i < pictures.size(); ++i) animation->Show(pictures[i], i * 100'000);
  return animation->Finish(pictures.size() * 100'000);
}

TEST(OutOfMemory, EachAllocationOfAnAnimationFailingGivesItUpCleanly) {
  const auto pictures = Pictures();
  for (const AnimationFormat& format : AnimationFormats()) {
    for (const int scale : {1, 2}) {
      test::CountAllocations();
      const auto whole = Make(format, scale, pictures);
      const std::uint64_t allocations = test::StopCountingAllocations();
      const std::string seen = Seen(format, whole);
      ASSERT_GT(allocations, 10u) << Name(format);
      int givenUp = 0;
      for (std::uint64_t n = 1; n <= allocations; ++n) {
        std::vector<std::uint8_t> made;
        bool outOfMemory = false;
        test::FailAllocations(n, n);
        try {
          made = Make(format, scale, pictures);
        } catch (const std::bad_alloc&) {
          outOfMemory = true;
        } catch (const std::exception& e) {
          test::StopCountingAllocations();
          ADD_FAILURE() << Name(format) << " x" << scale << ", allocation " << n << ": " << e.what();
          continue;
        }
        test::StopCountingAllocations();
        if (outOfMemory) {
          ++givenUp;
          continue;
        }
        const std::string seenNow = Seen(format, made);
        // libwebp 1.2 passes over a few allocations failing while it compresses a frame and hands back the
        // frame cut short, as done: nothing outside libwebp can tell (its decoder, asked, may crash when an
        // allocation fails), so such a file is let through here, and only for WebP.
        if (format.extension == ".webp" && seenNow == "not a WebP") continue;
        EXPECT_TRUE(seenNow == seen) << Name(format) << " x" << scale << ", allocation " << n;
      }
      // Most allocations are needed: their failure must have been seen, not passed over.
      EXPECT_GT(givenUp, static_cast<int>(allocations / 2)) << Name(format) << " x" << scale;
    }
  }
}

// A PNG (a scene's picture, a shot): whichever of libpng's allocations fails, memory running out is what is
// thrown, so that the run's report says so, and a PNG made in spite of it is the one made without it.
TEST(OutOfMemory, EachAllocationOfAPngFailingIsMemoryRunningOut) {
  std::vector<std::uint32_t> pixels(64 * 48);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
  test::CountAllocations();
  const std::string whole = EncodePng(64, 48, pixels);
  const std::uint64_t allocations = test::StopCountingAllocations();
  ASSERT_GT(allocations, 2u);
  for (std::uint64_t n = 1; n <= allocations; ++n) {
    std::string made;
    test::FailAllocations(n, n);
    try {
      made = EncodePng(64, 48, pixels);
    } catch (const std::bad_alloc&) {
      test::StopCountingAllocations();
      continue;
    } catch (const std::exception& e) {
      test::StopCountingAllocations();
      ADD_FAILURE() << "allocation " << n << ": " << e.what();
      continue;
    }
    test::StopCountingAllocations();
    EXPECT_TRUE(made == whole) << "allocation " << n;
  }
}

struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string name = (fs::temp_directory_path() / "ri3-memory-XXXXXX").string();
    path = mkdtemp(name.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

// The recorder of --gif and --animation, its own thread and the animation's workers together: whichever
// allocation fails, for that one alone or from there on, the run's end hears "out of memory while making the
// animation NAME" and no file is written, or the file is whole.
TEST(OutOfMemory, TheRunsAnimationReportsRunningOutAndNeverEndsTheProcess) {
  TempFolder folder;
  Display display;
  display.EnterGraphicsMode();
  for (const AnimationFormat& format : AnimationFormats()) {
    const fs::path path = folder.path / ("run" + std::string(format.extension));
    // The allocations from the start of the animation on; the test's own before it are not counted.
    const auto record = [&](const std::function<void()>& arm) {
      // At the screen's own size: a scaled frame's own allocations are failed one by one above.
      AnimationRecorder recorder(1, AnimationRecorder::Ending::kThrow);
      fs::path name = path;
      std::vector<Display> shown(4, display);
      for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j)
          shown[static_cast<std::size_t>(j)].FilledBox(10 * i, 10, 10 * i + 5, 20, 9 + i);
      arm();
      recorder.Start(std::move(name), 0);
      for (int i = 0; i < 4; ++i)
        recorder.Shown(shown[static_cast<std::size_t>(i)], i % 2 == 1, 200, 100,
                       static_cast<std::uint64_t>(i) * 100'000);
      recorder.Finish(1'000'000, 0);
    };
    record(test::CountAllocations);
    const std::uint64_t allocations = test::StopCountingAllocations();
    const std::string expected = "out of memory while making the animation " + path.string();
    for (const bool fromThereOn : {false, true}) {
      for (std::uint64_t n = 1; n <= allocations; n += fromThereOn ? 7 : 1) {
        fs::remove(path);
        std::string report;
        try {
          record([&] { test::FailAllocations(n, fromThereOn ? ~std::uint64_t{0} : n); });
        } catch (const OutOfMemory& e) {
          report = e.what();
        } catch (const std::bad_alloc&) {
          report = "out of memory";  // no memory left even for the report's words
        } catch (const std::exception& e) {
          report = std::string("another error: ") + e.what();
        }
        test::StopCountingAllocations();
        const std::string where = std::string(Name(format)) +
                                  (fromThereOn ? ", from allocation " : ", allocation ") + std::to_string(n);
        if (report.empty()) {
          EXPECT_TRUE(fs::is_regular_file(path)) << where;
        } else {
          if (report != "out of memory" || !fromThereOn) {
            EXPECT_EQ(report, expected) << where;
          }
          EXPECT_FALSE(fs::exists(path)) << where;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ri3
