#include "record/input_script.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/errors.hpp"

namespace ri3 {
namespace {

TEST(InputScript, ParsesEveryCommandAndRejectsBadLines) {
  const MouseScript script = ParseScript(
      "# a comment\n\nmove 10 20\npress\npress right\nrelease middle\nrelease\nclick 700 -4 middle # "
      "clamped\n"
      "wait 250\nshot a.png\n");
  const std::vector<ScriptLine>& lines = script.lines;
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].kind, ScriptLine::Kind::Move);
  EXPECT_EQ(lines[0].lineNumber, 3u);
  EXPECT_EQ(lines[1].buttons, 1);
  EXPECT_EQ(lines[2].buttons, 2);
  EXPECT_EQ(lines[3].buttons, 4);
  EXPECT_EQ(lines[4].buttons, 7);
  EXPECT_EQ(lines[5].x, 639);
  EXPECT_EQ(lines[5].y, 0);
  EXPECT_EQ(lines[5].buttons, 4);
  EXPECT_EQ(lines[6].microseconds(), 250000u);
  EXPECT_EQ(script.shots.at(lines[7].shot), "a.png");

  const std::pair<const char*, int> bad[] = {{"move 1\n", 1},
                                             {"move 1 2\nfly 1 2\n", 2},
                                             {"click 1 2 thumb\n", 1},
                                             {"\n\nwait -5\n", 3},
                                             {"shot ../x.png\n", 1},
                                             {"press all\n", 1},
                                             {"move 1 2 3\n", 1},
                                             {"shot a.jpg", 1},
                                             // State lines: MILLISECONDS X Y [BUTTONS 0-7].
                                             {"5 1\n", 1},
                                             {"5 1 2 8\n", 1},
                                             {"5 1 2 -1\n", 1},
                                             {"-5 1 2\n", 1},
                                             {"86400001 1 2\n", 1},
                                             {"5 1 2 3 4\n", 1},
                                             {"5 1 x\n", 1},
                                             {"5x 1 2\n", 1}};
  for (const auto& [text, line] : bad) {
    try {
      ParseScript(text);
      ADD_FAILURE() << text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.lineNumber, line) << text;
    }
  }
}

// An editor's UTF-8 byte-order mark before the first line: the same script as without it.
TEST(InputScript, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
  const MouseScript marked = ParseScript("\xEF\xBB\xBFwait 100\nshot \xC3\xA9t\xC3\xA9.png\n");
  ASSERT_EQ(marked.lines.size(), 2u);
  EXPECT_EQ(marked.lines[0].kind, ScriptLine::Kind::Wait);
  EXPECT_EQ(marked.lines[0].lineNumber, 1u);
  EXPECT_EQ(marked.lines[1].lineNumber, 2u);
  EXPECT_EQ(marked.shots, std::vector<std::string>{"\xC3\xA9t\xC3\xA9.png"});
}

// Blank and comment lines take no room at all, and a command line takes little: the largest script read (64
// MiB of the shortest lines, "press" or "0 0 0", six bytes each) stays within the memory documented.
TEST(InputScript, OnlyTheCommandLinesTakeRoom) {
  const std::string text = std::string(1 << 20, '\n') + "move 1 2\n" + std::string(1000, '#') + "\n  \t\n" +
                           "# a comment\n" + "press\n";
  const MouseScript script = ParseScript(text);
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(script.lines.capacity(), 2u);
  EXPECT_EQ(script.lines[1].lineNumber, (1u << 20) + 5);
  constexpr std::size_t kMostLines = (64 << 20) / 6;
  EXPECT_LE(kMostLines * sizeof(ScriptLine) + (64 << 20), 415'000'000u);
}

TEST(InputScript, StateLinesSetTheWholeMouseAtOnceAfterTheirDelay) {
  const auto lines = ParseScript("1500 360 205\n0 700 -3 7 # clamped\n\t86400000  1  2  0\n").lines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].kind, ScriptLine::Kind::State);
  EXPECT_EQ(lines[0].microseconds(), 1'500'000u);
  EXPECT_EQ(std::vector<int>({lines[0].x, lines[0].y, lines[0].buttons}), std::vector<int>({360, 205, 0}));
  EXPECT_EQ(std::vector<int>({lines[1].x, lines[1].y, lines[1].buttons}), std::vector<int>({639, 0, 7}));
  EXPECT_EQ(lines[2].microseconds(), 86'400'000'000u);
  EXPECT_EQ(lines[2].lineNumber, 3u);
}

// Reads the mouse every millisecond and records the times at which the state changes.
struct Timeline {
  std::vector<std::pair<std::uint64_t, MouseState>> changes;
  std::vector<std::pair<std::uint64_t, std::string>> shots;
};

Timeline Play(const char* script, std::uint64_t until) {
  ScriptedMouse m(ParseScript(script));
  Timeline t;
  MouseState last{0, 320, 240};
  for (std::uint64_t now = 0; now <= until; now += 1000) {
    const MouseState s = m.Read(now, [&](const std::string& n) { t.shots.push_back({now, n}); });
    if (s.buttons != last.buttons || s.x != last.x || s.y != last.y) t.changes.push_back({now, s});
    last = s;
  }
  return t;
}

// A NUL or another control byte in a bad line is shown, not cut at: the whole report reaches stderr.
TEST(InputScript, ABadLineIsQuotedWholeWhateverBytesItHolds) {
  struct Case {
    std::string line;
    std::string report;
  };
  const std::vector<Case> cases = {
      {std::string("mo\0ve 1 2", 10), "unknown command 'mo\\x00ve'"},
      {std::string("press le\0ft", 11), "unknown button 'le\\x00ft'"},
      {"click 1 2 \x1b[31mred", "unknown button '\\x1B[31mred'"},
      {"ju\x01mp", "unknown command 'ju\\x01mp'"},
      // The system would take a shot's name only up to a NUL: notes.txt, not a PNG.
      {std::string("shot notes.txt\0.png", 19),
       "'shot' wants a file name without control bytes, not 'notes.txt\\x00.png'"},
      {"shot a\x1b[2J.png", "'shot' wants a file name without control bytes, not 'a\\x1B[2J.png'"},
      {"shot a\x7f.png", "'shot' wants a file name without control bytes, not 'a\\x7F.png'"},
      // A byte-order mark is taken only before the first line.
      {"\xEF\xBB\xBF\xEF\xBB\xBFwait 1", "unknown command '\xEF\xBB\xBFwait'"},
  };
  for (const Case& c : cases) {
    try {
      ParseScript(c.line);
      ADD_FAILURE() << "accepted";
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()), c.report);
      EXPECT_EQ(e.lineNumber, 1);
    }
  }
  EXPECT_EQ(Printable(std::string("a\0b\nc\x7f\xc3\xa9", 8)), "a\\x00b\\x0Ac\\x7F\xc3\xa9");
}

TEST(ScriptedMouse, ClickHoldsFiftyMillisecondsAndTheNextLineWaitsForItsRelease) {
  const Timeline t = Play("wait 10\nclick 100 200\nclick 300 400\nwait 5\nshot s.png\n", 400'000);
  ASSERT_EQ(t.changes.size(), 4u);
  EXPECT_EQ(t.changes[0].first, 10'000u);
  EXPECT_EQ(t.changes[0].second.buttons, 1);
  EXPECT_EQ(t.changes[0].second.x, 100);
  EXPECT_EQ(t.changes[1].first, 60'000u);  // released 50 ms later
  EXPECT_EQ(t.changes[1].second.buttons, 0);
  EXPECT_EQ(t.changes[2].first, 61'000u);  // the next click at the next read, never in the same one
  EXPECT_EQ(t.changes[2].second.x, 300);
  EXPECT_EQ(t.changes[3].first, 111'000u);
  ASSERT_EQ(t.shots.size(), 1u);
  EXPECT_EQ(t.shots[0].first, 116'000u);
}

TEST(ScriptedMouse, LinesTakeEffectAtTheFirstReadAtOrAfterTheirDueTime) {
  ScriptedMouse m(ParseScript("wait 100\npress\nwait 1\nrelease\n"));
  auto none = [](const std::string&) {};
  EXPECT_EQ(m.Read(50'000, none).buttons, 0);
  EXPECT_EQ(m.Read(400'000, none).buttons, 1);  // late read: the press lands now
  EXPECT_EQ(m.Read(400'500, none).buttons, 1);  // the release is due 1 ms after the press took effect
  EXPECT_FALSE(m.Finished());
  EXPECT_EQ(m.Read(401'000, none).buttons, 0);
  EXPECT_TRUE(m.Finished());
  EXPECT_EQ(m.finishedAt(), 401'000u);
}

// A recording in the old words (wait, move, press, release) and the same recording in state lines give the
// same mouse, except that a state sets position and buttons at one read where the old words took one read
// each.
TEST(ScriptedMouse, StateLinesPlayAsTheOldWordsDoAndAtOneReadEach) {
  const Timeline old = Play(
      "wait 10\nmove 100 200\nwait 5\npress left\nwait 20\nrelease left\n"
      "wait 7\nmove 5 6\npress right\nwait 3\nrelease all\n",
      100'000);
  const Timeline now = Play("10 100 200\n5 100 200 1\n20 100 200\n7 5 6 2\n3 5 6\n", 100'000);
  using Change = std::pair<std::uint64_t, std::vector<int>>;
  const auto changes = [](const Timeline& t) {
    std::vector<Change> out;
    for (const auto& [when, s] : t.changes) out.push_back({when, {s.buttons, s.x, s.y}});
    return out;
  };
  // Read every millisecond from 0: each line takes effect at the read its delay leads to.
  EXPECT_EQ(changes(now), (std::vector<Change>{{10'000, {0, 100, 200}},
                                               {15'000, {1, 100, 200}},
                                               {35'000, {0, 100, 200}},
                                               {42'000, {2, 5, 6}},
                                               {45'000, {0, 5, 6}}}));
  // The old words: the move and the press after it are two lines, so two reads.
  EXPECT_EQ(changes(old), (std::vector<Change>{{10'000, {0, 100, 200}},
                                               {15'000, {1, 100, 200}},
                                               {35'000, {0, 100, 200}},
                                               {42'000, {0, 5, 6}},
                                               {43'000, {2, 5, 6}},
                                               {46'000, {0, 5, 6}}}));
  ScriptedMouse m(ParseScript("10 1 2\n5 3 4 1\n"));
  EXPECT_EQ(m.NextDue(), 10'000u);
  m.Read(10'000, [](const std::string&) {});
  EXPECT_EQ(m.NextDue(), 15'000u);
  m.Read(12'000, [](const std::string&) {});  // not due yet: the delay counts once
  EXPECT_EQ(m.NextDue(), 15'000u);
  EXPECT_EQ(m.Read(15'000, [](const std::string&) {}).buttons, 1);
  EXPECT_TRUE(m.Finished());
}

TEST(ScriptedMouse, PendingShotsAreTheOnesNeverReached) {
  ScriptedMouse m(ParseScript("shot a.png\nwait 1000\nshot b.png\n"));
  std::vector<std::string> taken;
  m.Read(0, [&](const std::string& n) { taken.push_back(n); });
  EXPECT_EQ(taken, std::vector<std::string>{"a.png"});
  EXPECT_EQ(m.PendingShots(), std::vector<std::string>{"b.png"});
}

TEST(ScriptedMouse, NextDueTellsWhenTheNextLineTakesEffect) {
  ScriptedMouse m(ParseScript("wait 100\nmove 1 2\nwait 50\nclick 3 4\nwait 5\n"));
  auto noShot = [](const std::string&) {};
  EXPECT_EQ(m.NextDue(), 100'000u);
  m.Read(99'999, noShot);
  EXPECT_EQ(m.NextDue(), 100'000u);  // not yet
  m.Read(100'300, noShot);           // the move, a little late: the next wait counts from here
  EXPECT_EQ(m.NextDue(), 150'300u);
  m.Read(150'300, noShot);  // the click's press; its release is due 50 ms later
  EXPECT_EQ(m.NextDue(), 200'300u);
  m.Read(200'300, noShot);
  EXPECT_EQ(m.NextDue(), std::numeric_limits<std::uint64_t>::max());  // only a wait is left
}

// The script is used up once its last line has taken effect and the waits after it are over; a click's
// release is part of it. Read every millisecond for two seconds.
TEST(ScriptedMouse, EndsOnceTheLastLineAndTheWaitsAfterItAreDone) {
  constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* script;
    std::uint64_t endsAt;
  } cases[] = {
      {"", 0},
      {"# a comment only\n", 0},
      {"wait 30\n", 30'000},
      {"move 1 2\n", 0},
      {"wait 10\nmove 1 2\n", 10'000},
      {"wait 10\nmove 1 2\nwait 25\n", 35'000},
      {"click 5 6\n", 50'000},  // released 50 ms after the press
      {"click 5 6\nwait 100\nwait 20\n", 170'000},
      {"10 1 2\n5 3 4 1\n", 15'000},
      {"10 1 2\n5 3 4 1\nwait 1000\n", 1'015'000},
  };
  for (const Case& c : cases) {
    ScriptedMouse m(ParseScript(c.script));
    for (std::uint64_t now = 0; now <= 2'000'000; now += 1000) m.Read(now, [](const std::string&) {});
    EXPECT_EQ(m.EndsAt(), c.endsAt) << c.script;
  }
  ScriptedMouse m(ParseScript("wait 10\nclick 5 6\n"));
  EXPECT_EQ(m.EndsAt(), kNever);  // a line still to take effect
  m.Read(10'000, [](const std::string&) {});
  EXPECT_EQ(m.EndsAt(), kNever);  // the press is in, its release not yet
}

}  // namespace
}  // namespace ri3
