// The run's recorders: what a host tells them and when, the PNG shots, the animation recorder both hosts feed, and
// the call that tells a host a file was written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/files.hpp"
#include "record/animation_recorder.hpp"
#include "record/recorder.hpp"
#include "record/shot_recorder.hpp"
#include "screen/screen_render.hpp"
#include "tests/support/gif_reader.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scripted_game.hpp"
#include "tests/support/webp_reader.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

// Writes down every call, as "kind detail".
class Log final : public Recorder {
 public:
  // The log keeps a reference, so the vector must outlive it. Several logs may share one vector,
  // which then shows the order of calls across them. With an empty failWith, Finish does not
  // throw.
  explicit Log(std::vector<std::string>& into, std::string failWith = {})
      : events_(into), failWith_(std::move(failWith)) {}
  bool wantsPictures = false;

  void MouseRead(std::uint64_t micros, MouseState s) override {
    Add("read " + std::to_string(micros) + " " + std::to_string(s.buttons) + "," + std::to_string(s.x) + "," +
        std::to_string(s.y));
  }
  void SceneEnded(const Display&, int number, std::string_view scene) override {
    Add("scene " + std::to_string(number) + " " + std::string(scene));
  }
  void ShotAsked(const Display&, const std::string& name) override { Add("shot " + name); }
  void TimePassed(const Display&, std::uint64_t micros) override { Add("time " + std::to_string(micros)); }
  bool WantsPictures() const override { return wantsPictures; }
  void Shown(const Display& d, bool arrow, int x, int y, std::uint64_t micros) override {
    Add("shown " + std::to_string(d.generation()) + (arrow ? " arrow " : " - ") + std::to_string(x) + "," +
        std::to_string(y) + " " + std::to_string(micros));
  }
  // The event is added before the throw, so a failing recorder still shows that it was called.
  void Finish(std::uint64_t micros, std::uint64_t startClock) override {
    Add("finish " + std::to_string(micros) + " " + std::to_string(startClock));
    if (!failWith_.empty()) throw GameError(ErrorKind::WriteFailed, failWith_);
  }

 private:
  void Add(std::string event) { events_.push_back(std::move(event)); }
  std::vector<std::string>& events_;
  std::string failWith_;
};

// Joins a host, a display in graphics mode and the given logs. The logs are not owned and must
// outlive the run, so tests declare them first.
struct Observed {
  ScriptedTestHost host;
  Display display;
  Observed(std::vector<Log*> logs) {
    for (Log* log : logs) host.Observe(*log);
    host.AttachDisplay(display);
    display.EnterGraphicsMode();
  }
};

TEST(Recorders, EachHearsTheReadsTheTimeTheScenesAndTheShotLinesAsTheyHappen) {
  std::vector<std::string> first, second;
  Log a(first), b(second);
  Observed run({&a, &b});
  // Two shot lines the run reaches and one it ends before; a script line takes effect at one read once due.
  run.host.Play(
      "move 10 20\nshot now.png\nwait 1\npress left\nshot pressed.png\nwait 5000\nshot never.png\n");
  run.host.ReadMouse();  // 100 us: the move
  run.host.ReadMouse();  // 200 us: the first shot; the press is due 1 ms later
  run.host.Wait(1000);   // 1200 us
  run.host.ReadMouse();  // 1300 us: the press
  run.host.ReadMouse();  // 1400 us: the second shot
  run.host.SceneEnded("First");
  run.host.SceneEnded("Second");
  run.host.Finish();                                     // the shot line the run did not reach is taken now
  // This is 43,200,000,000 microseconds, more than 32 bits hold; the ULL suffix makes the last
  // multiplication 64 bits wide.
  const std::uint64_t clock = 12 * 3600 * 1'000'000ULL;  // the headless host's default time of day
  // Within one read the order is fixed: the time first, then a shot line that has come due, then
  // the mouse state. Each read moves the clock on by 100 us. Finish leaves it at 1400, takes the
  // remaining shot and only then tells the recorders to finish.
  const std::vector<std::string> expected = {
      "time 100",         "read 100 0,10,20",  "time 200",
      "shot now.png",     "read 200 0,10,20",  "time 1200",
      "time 1300",        "read 1300 1,10,20", "time 1400",
      "shot pressed.png", "read 1400 1,10,20", "scene 1 First",
      "scene 2 Second",   "shot never.png",    "finish 1400 " + std::to_string(clock)};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

TEST(Recorders, AFailingRecorderKeepsNoOtherFromWritingAndTheFirstFailureEndsTheFinish) {
  std::vector<std::string> events;
  // All three share one vector, so its size counts the Finish calls of the whole group.
  Log failsFirst(events, "first.gif"), writes(events), failsToo(events, "second.gif");
  Observed run({&failsFirst, &writes, &failsToo});
  try {
    run.host.Finish();
    FAIL() << "the failure was swallowed";
  } catch (const GameError& e) {
    EXPECT_NE(std::string(e.what()).find("first.gif"), std::string::npos) << e.what();
  }
  // Three events show that the host went on to the later recorders after the first threw, and held
  // the exception until all had been called.
  ASSERT_EQ(events.size(), 3u);
  for (const std::string& e : events) EXPECT_TRUE(e.starts_with("finish ")) << e;
}

TEST(Recorders, PicturesAreToldOnlyWhenWantedAndOnlyWhenWhatIsShownChanges) {
  std::vector<std::string> events;
  Log log(events);
  Observed run({&log});
  // Returns the picture events since the last call and clears the whole log, so each check below
  // sees only what its own steps caused.
  const auto shown = [&] {
    std::vector<std::string> only;
    for (const std::string& e : events)
      if (e.starts_with("shown")) only.push_back(e);
    events.clear();
    return only;
  };
  run.host.Wait(1000);
  EXPECT_TRUE(shown().empty()) << "no recorder wants pictures";

  log.wantsPictures = true;
  run.host.Wait(1000);  // 1000: shown until 2000
  run.host.Wait(1000);  // nothing changed
  const std::string generation = std::to_string(run.display.generation());
  // A picture carries the time at which its wait began, 1000, not the 2000 at which it ended. The
  // second wait adds no event because nothing was drawn. The position is -1,-1 while no arrow is
  // shown.
  EXPECT_EQ(shown(), std::vector<std::string>{"shown " + generation + " - -1,-1 1000"});

  run.display.FilledBox(0, 0, 9, 9, 4);
  run.host.Wait(1000);
  EXPECT_EQ(shown(),
            std::vector<std::string>{"shown " + std::to_string(run.display.generation()) + " - -1,-1 3000"});

  // The arrow, where the last read put it, once the driver shows it.
  run.host.Play("move 50 60\n");
  run.host.MouseShow();
  run.host.ReadMouse();
  const std::vector<std::string> arrow = shown();
  ASSERT_FALSE(arrow.empty());
  // Only the last event is compared, so pictures told between showing the arrow and reading its
  // new place do no harm.
  EXPECT_NE(arrow.back().find(" arrow 50,60 "), std::string::npos) << arrow.back();
}

TEST(ShotRecorder, TimedShotsAreTakenOnceTheirTimeHasComeAndSceneShotsOnlyWhenAsked) {
  TempDir dir;
  Display display;
  display.EnterGraphicsMode();
  display.FilledBox(100, 100, 199, 149, 12);
  // The list is deliberately not in order of time, and two shots share one moment. The Logo entry
  // counts from the start of its scene, the others from the start of the run.
  ShotRecorder shots({dir.path(),
                      false,
                      {{"", 2'000'000, "late.png"},
                       {"", 1'000'000, "b.png"},
                       {"", 1'000'000, "a.png"},
                       {"Logo", 500'000, "logo.png"}}});
  // One microsecond before the first two are due.
  shots.TimePassed(display, 999'999);
  EXPECT_FALSE(fs::exists(dir.path() / "a.png"));
  shots.SceneBegan("Logo", 1'000'000);  // its shot is due half a second later
  // Both shots due at 1,000,000 are taken in this one call. The scene began at 1,000,000, so its
  // shot waits for 1,500,000.
  shots.TimePassed(display, 1'400'000);
  EXPECT_TRUE(fs::exists(dir.path() / "a.png"));
  EXPECT_TRUE(fs::exists(dir.path() / "b.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "logo.png"));
  shots.TimePassed(display, 1'500'000);
  EXPECT_TRUE(fs::exists(dir.path() / "logo.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "late.png"));
  // Time may jump far past a shot's moment; the shot due at 2,000,000 is then taken at the next
  // call.
  shots.TimePassed(display, 7'000'000);
  EXPECT_TRUE(fs::exists(dir.path() / "late.png"));

  shots.SceneEnded(display, 3, "Logo");
  EXPECT_FALSE(fs::exists(dir.path() / "03-Logo.png")) << "scene shots were not asked for";
  ShotRecorder scenes({dir.path(), true, {}});
  scenes.SceneEnded(display, 3, "Logo");
  scenes.ShotAsked(display, "line.png");
  // Each picture is the screen as the monitor shows it.
  std::vector<std::uint32_t> expected(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  // Nothing is drawn after the box, so one rendering serves for pictures taken at different times
  // by both recorders.
  RenderScreen(display, expected);
  for (const char* name : {"03-Logo.png", "line.png", "a.png"}) {
    const auto picture = ReadPng(dir.path() / name);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(picture->pixels, expected) << name;
  }
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so the failure shows up in the check that follows.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(AnimationRecorder, AnAnimationRunsFromItsStartToItsStopAndTheNextBeginsWithThePictureOnShow) {
  TempDir dir;
  Display display;
  display.EnterGraphicsMode();
  AnimationRecorder gif(1, AnimationRecorder::Ending::kThrow);
  EXPECT_FALSE(gif.WantsPictures());
  gif.Start(dir.path() / "one.gif", 0);
  EXPECT_TRUE(gif.WantsPictures());
  gif.Shown(display, false, -1, -1, 0);
  display.FilledBox(0, 0, 99, 99, 9);
  gif.Shown(display, true, 200, 100, 500'000);
  gif.Stop(1'000'000);
  EXPECT_FALSE(gif.WantsPictures());
  gif.Start(dir.path() / "two.gif", 2'000'000);
  gif.Finish(3'500'000, 0);

  const auto one = DecodeGif(ReadAll(dir.path() / "one.gif"));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->frames.size(), 2u);
  EXPECT_EQ(one->totalDelay, 100 + 300);  // the last picture held 3 s
  const auto two = DecodeGif(ReadAll(dir.path() / "two.gif"));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->frames.size(), 1u);  // the last picture shown, which stays to the end
  EXPECT_EQ(two->totalDelay, 150 + 300);
}

TEST(AnimationRecorder, AFileNamedWebpIsAWebpOfTheSameFrames) {
  TempDir dir;
  Display display;
  display.EnterGraphicsMode();
  AnimationRecorder webp(1, AnimationRecorder::Ending::kThrow);
  webp.Start(dir.path() / "run.WEBP", 0);
  webp.Shown(display, false, -1, -1, 0);
  display.FilledBox(0, 0, 99, 99, 9);
  webp.Shown(display, true, 200, 100, 500'000);
  webp.Finish(1'000'000, 0);
  const std::string bytes = ReadAll(dir.path() / "run.WEBP");
  EXPECT_FALSE(DecodeGif(bytes).has_value());
  const auto decoded = DecodeWebp(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->frames.size(), 2u);
  EXPECT_EQ(decoded->totalMs, 1000 + 3000);
}

TEST(AnimationRecorder, AFailedWriteEndsTheFinishForTheRunsGifAndIsOnlyReportedForTheWindowsOwn) {
  TempDir dir;
  Display display;
  display.EnterGraphicsMode();
  for (const auto ending : {AnimationRecorder::Ending::kThrow, AnimationRecorder::Ending::kAnnounce}) {
    AnimationRecorder gif(1, ending);
    gif.Start(dir.path() / "no-such-folder" / "run.gif", 0);
    gif.Shown(display, false, -1, -1, 0);
    if (ending == AnimationRecorder::Ending::kThrow) {
      EXPECT_THROW(gif.Finish(1'000'000, 0), GameError);
    } else {
      EXPECT_NO_THROW(gif.Finish(1'000'000, 0));
    }
  }
}

// A host that writes down the files it hears were written.
class HearsWrites final : public TestHost {
 public:
  std::vector<fs::path> written;
  void FileWritten(const fs::path& path) override { written.push_back(path); }
};

TEST(Host, HearsOfAFileTheGameWroteWhenItIsCompleteUnderTheNameItHasOnDisk) {
  TempDir dir;
  // Declared before the game, which holds a pointer to it, so the host is destroyed last.
  HearsWrites host;
  auto game = std::make_unique<Game>();
  game->host = &host;
  game->folders = {dir.path(), dir.path()};
  // The temporary stream closes at the end of this statement, so the old file is on disk before
  // the writer looks for it.
  std::ofstream(dir.path() / "face.dat") << "old";  // the name in another letter case is replaced
  TextWriter writer(*game, dir.path(), "FACE.DAT");
  writer.Write("1 2 3\r\n");
  EXPECT_TRUE(host.written.empty()) << "nothing is complete before the writer closes";
  writer.Close();
  ASSERT_EQ(host.written.size(), 1u);
  // The writer was given FACE.DAT, but the host must hear the name that is really on disk, or it
  // could not find the file where case matters.
  EXPECT_EQ(host.written[0], dir.path() / "face.dat");
  EXPECT_EQ(ReadAll(host.written[0]), "1 2 3\r\n");
}

}  // namespace
}  // namespace ri3::test
