// Whole runs of the real program on the built data set, one per script in tests/runs/: the scenes in order,
// FACE.DAT byte for byte, the part and grade files the result scene opens, the farewell on stdout, and every
// scene's picture against the golden one in tests/golden/ (RI3_UPDATE_GOLDEN=1 rewrites them: `make golden`).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/outline_model.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/scenes.hpp"

namespace ri3::test {
namespace {

namespace fs = std::filesystem;

struct RunCase {
  const char* script;
  std::array<int, 3> measures;  // the half-widths the clicks leave
  std::array<int, 5> choices;   // boards 2..6
  std::array<int, 3> variants;  // boards 2, 3, 6
  char grade;                   // 'A'..'E': LVA.SPR .. LVE.SPR
  // Pictures of chosen moments besides the scenes' ends: the script's own shot lines, and --shot-at ones.
  std::vector<std::string> momentShots = {};
  std::vector<std::string> shotAt = {};
};

// The untouched run's moments, counted from the start of their scene (the scenes' lengths are pinned by
// ScriptedRunTiming below).
const std::vector<std::string> kUntouchedShotAt = {
    "Logo+2.425=m1-LogoAtFullBrightness.png",    // its fade-in is over at +1.92 s, its wait lasts to +2.925 s
    "Intro+2.9=m2-TitleWithItsSpacedLines.png",  // its fade-in is over at +1.92 s, its wait lasts to +3.9 s
    "Result+0.9393=m3-FaceWithItsGrade.png",     // the last grade frame, +0.88 .. +0.95 s
    "Result+0.9523=m4-CirclePictureOnTheFace.png",  // the click at +0.9501 s: the circle picture, 7 steps of
                                                    // white
    "Result+1.0321=m5-WhiteOutClosingIn.png",       // step 40 of the white-out: circles of radius 168
    "Result+7.3093=m6-CreditsHalfTyped.png",        // line 9 is typed from +7.1717 s to +7.4917 s
};

const RunCase kRuns[] = {
    {"untouched",
     {21, 19, 14},
     {1, 1, 1, 1, 1},
     {0, 0, 0},
     'C',
     {"m1-LogoAtFullBrightness.png", "m2-TitleWithItsSpacedLines.png", "m3-FaceWithItsGrade.png",
      "m4-CirclePictureOnTheFace.png", "m5-WhiteOutClosingIn.png", "m6-CreditsHalfTyped.png"},
     kUntouchedShotAt},
    {"everything_changed",
     {23, 18, 17},
     {3, 2, 5, 4, 3},
     {1, 1, 1},
     'B',
     {"m1-FaceShapeBoardShaped.png", "m2-Board2Turned.png", "m3-Board3Turned.png", "m4-Board4Turned.png",
      "m5-Board5Turned.png", "m6-Board6Turned.png", "m7-FaceWithItsGrade.png", "m8-ResultAnimation.png"}},
    {"widest", {24, 21, 18}, {5, 5, 1, 5, 1}, {0, 0, 0}, 'D', {"m1-FaceWithItsGrade.png"}},
    {"narrowest", {20, 16, 9}, {1, 1, 1, 1, 1}, {0, 0, 0}, 'C', {"m1-FaceWithItsGrade.png"}},
    {"nothing_on_board6", {21, 19, 14}, {1, 1, 1, 1, 5}, {0, 0, 1}, 'C', {"m1-FaceWithItsGrade.png"}},
    {"perfect", {24, 16, 18}, {5, 5, 1, 5, 1}, {0, 0, 0}, 'E', {"m1-FaceWithItsGrade.png"}},
    {"worst", {21, 19, 12}, {4, 1, 3, 2, 3}, {0, 0, 0}, 'A', {"m1-FaceWithItsGrade.png"}},
};

void PrintTo(const RunCase& r, std::ostream* os) {
  *os << r.script;
}

std::vector<std::string> ExpectedResultOpens(const RunCase& r) {
  const char a = 'A', b = 'B';
  std::vector<std::string> files = {
      "DATA1.BSP", "DATA1.SPR", "DATA3.BSP", std::string("DATA3") + (r.variants[1] ? b : a) + ".SPR",
      "DATA4.BSP", "DATA4.SPR", "DATA5.BSP", "DATA5.SPR"};
  if (r.choices[4] != 5) {
    files.push_back(std::string("DATA6") + (r.variants[2] ? b : a) + ".BSP");
    files.push_back(std::string("DATA6") + (r.variants[2] ? b : a) + ".SPR");
  }
  files.push_back("DATA2.BSP");
  files.push_back(std::string("DATA2") + (r.variants[0] ? b : a) + ".SPR");
  files.push_back(std::string("LV") + r.grade + ".SPR");
  return files;
}

// The files opened in the result scene before its animation starts.
std::vector<std::string> ResultOpens(const std::string& err) {
  std::vector<std::string> opens;
  bool inResult = false;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (line.find(" begin Result") != std::string::npos) inResult = true;
    if (!inResult) continue;
    const auto at = line.find(" open ");
    if (at == std::string::npos) continue;
    const std::string name = line.substr(at + 6);
    if (name == "ANI3.SPR") break;
    opens.push_back(name);
  }
  return opens;
}

std::size_t DifferingPixels(const RgbImage& a, const RgbImage& b) {
  std::size_t differing = 0;
  for (std::size_t p = 0; p < a.pixels.size() && p < b.pixels.size(); ++p)
    differing += a.pixels[p] != b.pixels[p] ? 1 : 0;
  return differing;
}

bool SamePicture(const std::optional<RgbImage>& a, const std::optional<RgbImage>& b) {
  return a && b && a->pixels.size() == b->pixels.size() && DifferingPixels(*a, *b) == 0;
}

// The scene part of a scene picture's name: "Result.png" for "13-Result.png"; empty for other pictures.
std::string SceneOfShot(const std::string& name) {
  const auto dash = name.find('-');
  if (dash == 0 || dash == std::string::npos) return "";
  for (std::size_t i = 0; i < dash; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return "";
  return name.substr(dash + 1);
}

// `make golden`: the golden folder takes the run's pictures where they differ from it or are new, loses those
// the run no longer makes, and every change is printed for a look at the pictures before they are committed:
// "golden: changed untouched/13-Result.png", "golden: new ...", "golden: removed ...", and for a scene whose
// place in the run moved, "golden: renumbered untouched/12-Result.png -> 13-Result.png" (the same picture)
// or "golden: changed untouched/12-Result.png -> 13-Result.png".
void RenewGolden(const fs::path& golden, const fs::path& shots, const std::vector<std::string>& pictures) {
  fs::create_directories(golden);
  const std::string script = golden.filename().string();
  std::vector<std::string> leftOver;  // the pictures the run no longer makes
  for (const auto& entry : fs::directory_iterator(golden)) {
    const std::string name = entry.path().filename().string();
    if (std::find(pictures.begin(), pictures.end(), name) == pictures.end()) leftOver.push_back(name);
  }
  std::sort(leftOver.begin(), leftOver.end());
  for (const std::string& name : pictures) {
    const auto before = ReadPng(golden / name), now = ReadPng(shots / name);
    ASSERT_TRUE(now.has_value()) << name;
    if (SamePicture(before, now)) continue;
    fs::copy_file(shots / name, golden / name, fs::copy_options::overwrite_existing);
    const std::string scene = SceneOfShot(name);
    const auto moved = std::find_if(leftOver.begin(), leftOver.end(), [&](const std::string& old) {
      return !before && !scene.empty() && SceneOfShot(old) == scene;
    });
    if (moved == leftOver.end()) {
      std::printf("golden: %s %s/%s\n", before ? "changed" : "new", script.c_str(), name.c_str());
      continue;
    }
    std::printf("golden: %s %s/%s -> %s\n",
                SamePicture(ReadPng(golden / *moved), now) ? "renumbered" : "changed", script.c_str(),
                moved->c_str(), name.c_str());
    fs::remove(golden / *moved);
    leftOver.erase(moved);
  }
  for (const std::string& name : leftOver) {
    fs::remove(golden / name);
    std::printf("golden: removed %s/%s\n", script.c_str(), name.c_str());
  }
}

class ScriptedRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ScriptedRun, PlaysFromTheStartToTheFarewell) {
  const RunCase& r = GetParam();
  TempDir dir;
  const fs::path data = dir.path() / "data", shots = dir.path() / "shots";
  CopyDataSet(data);
  fs::create_directories(shots);
  const std::string script =
      ReadFile(fs::path(RI3_SOURCE_DIR) / "tests/runs" / (std::string(r.script) + ".txt"));
  std::vector<std::string> args = {"--scene-shots", "--shots", shots.string()};
  for (const std::string& at : r.shotAt) {
    args.push_back("--shot-at");
    args.push_back(at);
  }
  const RunResult result = RunHeadless(data, script, args);
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const std::vector<std::string> scenes = SceneNames();
  EXPECT_EQ(TraceEvents(result.err, "begin"), scenes);
  EXPECT_EQ(TraceEvents(result.err, "end"), scenes);
  EXPECT_EQ(ReadFile(data / "FACE.DAT"), ModelFaceDat(r.measures));
  EXPECT_EQ(ResultOpens(result.err), ExpectedResultOpens(r));
  EXPECT_EQ(result.out.rfind(std::string(30, ' ') + "\"MIRAVELLO 3 plus\"\n\n  Thank you for using 'RI3+'.\n"
                                                    "  Programed by ",
                             0),
            0u)
      << result.out;
  EXPECT_NE(result.out.find("\n  Qolmaven\n"), std::string::npos);

  // Every scene's picture at its end, and the run's chosen moments, pixel for pixel.
  std::vector<std::string> pictures;
  for (const std::string& scene : scenes) pictures.push_back(SceneShot(scene));
  pictures.insert(pictures.end(), r.momentShots.begin(), r.momentShots.end());
  for (const std::string& name : pictures) ASSERT_TRUE(fs::exists(shots / name)) << name;
  const fs::path golden = fs::path(RI3_SOURCE_DIR) / "tests/golden" / r.script;
  if (std::getenv("RI3_UPDATE_GOLDEN") != nullptr) {
    RenewGolden(golden, shots, pictures);
    return;
  }
  for (const std::string& name : pictures) {
    const auto want = ReadPng(golden / name), got = ReadPng(shots / name);
    ASSERT_TRUE(want.has_value()) << "no golden picture " << (golden / name) << "; run `make golden`";
    ASSERT_TRUE(got.has_value()) << name;
    EXPECT_EQ(want->pixels.size(), got->pixels.size()) << name;
    EXPECT_EQ(DifferingPixels(*want, *got), 0u) << name << " differs from its golden picture";
  }
  // A picture the run no longer makes (a scene renumbered or gone) is not left behind to mislead.
  for (const auto& entry : fs::directory_iterator(golden))
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), entry.path().filename().string()), pictures.end())
        << entry.path() << " is a golden picture no run makes; run `make golden`";
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptedRun, ::testing::ValuesIn(kRuns),
                         [](const auto& param) { return std::string(param.param.script); });

// Program time in the headless host: every look at the mouse or the clock takes 100 us, a wait exactly its
// length; a script's click holds its button 50 ms; the clock starts at --clock (12:00:00 by default).
constexpr std::uint64_t kRead = 100, kClickHold = 50'000, kClockStart = 12 * 3600;

// When WaitSeconds(count) started at program time t returns: it reads the clock again and again and counts
// the reads whose seconds field differs from the one before, the one before the first being 0.
std::uint64_t WaitSecondsEnd(std::uint64_t t, int count) {
  int previous = 0, changes = 0;
  for (int reads = 0; reads < 1'000'000; ++reads) {
    t += kRead;
    const int field = static_cast<int>((kClockStart + t / 1'000'000) % 60);
    changes += field != previous ? 1 : 0;
    previous = field;
    if (changes == count) break;
  }
  return t;
}

struct SceneTime {
  std::string scene;
  std::uint64_t begin = 0, end = 0;  // program time, us
  std::uint64_t clockWait = 0;       // where its wait for clock seconds began, if it has one
};

// "t=12.890100 begin Backdrop": each scene's begin and end, in order.
std::vector<SceneTime> SceneTimes(const std::string& err) {
  std::vector<SceneTime> times;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    unsigned long long seconds = 0, micros = 0;
    char event[8] = {}, scene[40] = {};
    if (std::sscanf(line.c_str(), "t=%llu.%6llu %7s %39s", &seconds, &micros, event, scene) != 4) continue;
    const std::uint64_t t = seconds * 1'000'000 + micros;
    if (std::string(event) == "begin") times.push_back({scene, t, t});
    if (std::string(event) == "end" && !times.empty() && times.back().scene == scene) times.back().end = t;
    if (std::string(event) == "wait" && !times.empty()) times.back().clockWait = t;
  }
  return times;
}

// The untouched run, scene by scene: each scene lasts exactly the sum of its waits, its looks at the mouse
// and the clock, and the clock seconds it waits for, worked out from the scenes' rules.
TEST(ScriptedRunTiming, EverySceneLastsTheSumOfItsWaits) {
  TempDir dir;
  const fs::path data = dir.path() / "data";
  CopyDataSet(data);
  const RunResult result = RunHeadless(data, ReadFile(fs::path(RI3_SOURCE_DIR) / "tests/runs/untouched.txt"),
                                       {"--clock", "12:00:00"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  constexpr std::uint64_t kFade = 64, kStep = 63;  // a fade in or out has 64 levels, the other fades 63 steps
  const std::uint64_t click =
      kRead + kClickHold;  // the read that sees a click until the one that sees it let go
  // The credit lines' lengths in bytes; a line types one piece per odd position up to L + 6, each 10 ms, then
  // blinks its cursor three times (on 60 ms, off 60 ms).
  const int creditLengths[16] = {20, 0, 16, 30, 30, 30, 30, 46, 58, 39, 0, 15, 27, 42, 31, 19};
  std::uint64_t credits = 0;
  for (const int length : creditLengths)
    credits += static_cast<std::uint64_t>((length + 7) / 2) * 10'000 + 3 * (2 * 30'000 + 2 * 30'000);
  std::uint64_t whiteOut = 0;
  for (std::uint64_t p = 1; p <= 63; ++p) whiteOut += 100 * p;

  // Each scene's duration up to its clock-second wait, the wait's count, and what follows it.
  struct Expected {
    std::uint64_t before;
    int seconds;
    std::uint64_t after;
  };
  const std::map<std::string, Expected> expected = {
      {"StartupChecks", {25 * 3000, 0, 0}},
      {"Fonts", {0, 0, 0}},
      {"Logo", {kFade * 30'000, 3, kStep * 2 * 30'000 + kFade * 5000}},  // fade in, flare, fade out
      {"Intro", {kFade * 30'000, 3, kStep * 30'000}},                    // fade in, fade to white
      {"Backdrop", {0, 0, 0}},
      {"FaceShapeBoard", {kStep * 30'000 + click, 0, 0}},  // fade to target, OK
      {"SelectionBoard2", {click, 0, 0}},
      {"SelectionBoard3", {click, 0, 0}},
      {"SelectionBoard4", {click, 0, 0}},
      {"SelectionBoard5", {click, 0, 0}},
      {"SelectionBoard6", {click, 0, 0}},
      {"ShadedFace",
       {kFade * 30'000 + kRead + kFade * 30'000 + 8 * 40'000, 0, 0}},  // out, seed, in, 8 frames
      {"Result",
       {150 * 4000 + 5 * 70'000 + kRead + whiteOut + kStep * 30'000 + credits + kStep * 30'000, 5, 0}},
      {"Farewell", {kFade * 10'000, 0, 0}},
  };
  const std::vector<SceneTime> times = SceneTimes(result.err);
  std::vector<std::string> timed;
  for (const SceneTime& time : times) timed.push_back(time.scene);
  ASSERT_EQ(timed, SceneNames()) << result.err;
  std::uint64_t t = 0;
  for (const SceneTime& time : times) {
    const auto found = expected.find(time.scene);
    if (found == expected.end()) {
      ADD_FAILURE() << time.scene << " has no duration here: add the sum of its waits to this table";
      t = time.end;
      continue;
    }
    const Expected& e = found->second;
    EXPECT_EQ(time.begin, t) << time.scene << " begins";
    t += e.before;
    if (e.seconds > 0) {
      EXPECT_EQ(time.clockWait - time.begin, t - time.begin) << time.scene << "'s clock wait begins";
      t = WaitSecondsEnd(t, e.seconds);
    }
    t += e.after;
    EXPECT_EQ(time.end - time.begin, t - time.begin) << time.scene << " lasts";
    t = time.end;  // one scene's error is not counted again in the next
  }
}

TEST(ScriptedRunModel, WaitSecondsCountsTheFirstReadUnlessTheClockShowsSecondZero) {
  // 12:00:01.995: the first read counts, then the changes to :02 and :03.
  EXPECT_EQ(WaitSecondsEnd(1'995'000, 3), 3'000'000u);
  // 12:00:00.5 shows second 0: no change until :01, then :02 and :03.
  EXPECT_EQ(WaitSecondsEnd(500'000, 3), 3'000'000u);
  EXPECT_EQ(WaitSecondsEnd(0, 1), 1'000'000u);
}

}  // namespace
}  // namespace ri3::test
