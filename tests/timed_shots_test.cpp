/*
 * Checks the parsing of screenshot requests and the queue that says when each is due. A request is
 * an optional scene name with '+', then seconds, '=' and a PNG name; times are kept in
 * microseconds. A shot without a scene is timed from the program's start, one with a scene only
 * once SceneBegan has given that scene's beginning. Due hands over the names whose time has come
 * and does not return them again.
 */
#include "record/timed_shots.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ri3 {
namespace {

TEST(TimedShots, BothFormsParseAndEverythingElseIsRefused) {
  struct Case {
    const char* text;
    std::optional<TimedShot> shot;
  };
  // Both ends of the range are covered: 0 and 86400 seconds parse, -1 and 86401 do not. A leading
  // '+' with nothing before it leaves the scene empty.
  const Case cases[] = {
      {"2.5=a.png", TimedShot{"", 2'500'000, "a.png"}},
      {"+2.5=a.png", TimedShot{"", 2'500'000, "a.png"}},  // the number's own sign, as before scenes counted
      {"0=a.png", TimedShot{"", 0, "a.png"}},
      {"86400=a.png", TimedShot{"", 86'400'000'000, "a.png"}},
      {"ShadedFace+1.5=face.png", TimedShot{"ShadedFace", 1'500'000, "face.png"}},
      {"Result+0.9393=m.png", TimedShot{"Result", 939'300, "m.png"}},
      {"SelectionBoard2+0=b.png", TimedShot{"SelectionBoard2", 0, "b.png"}},
      {"x.png", std::nullopt},
      {"=x.png", std::nullopt},
      {"1=", std::nullopt},
      {"1=.png", std::nullopt},
      {"1=x.jpg", std::nullopt},
      {"1=../x.png", std::nullopt},
      {"1=.x.png", std::nullopt},
      {"-1=x.png", std::nullopt},
      {"86401=x.png", std::nullopt},
      {"nan=x.png", std::nullopt},
      {"inf=x.png", std::nullopt},
      {"1s=x.png", std::nullopt},
      {"Logo+=x.png", std::nullopt},
      {"Logo+-1=x.png", std::nullopt},
      {"Lo-go+1=x.png", std::nullopt},
      {"Logo+1+1=x.png", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimedShot(c.text), c.shot) << c.text;
}

TEST(TimedShots, AScenesShotsAreDueFromItsBeginningAndOthersKeepTheirProgramTime) {
  TimedShots shots({{"", 3'000'000, "absolute.png"},
                    {"Intro", 500'000, "intro.png"},
                    {"Logo", 1'000'000, "logo.png"},
                    {"Never", 0, "never.png"}});
  EXPECT_TRUE(shots.Due(2'000'000).empty());  // the logo has not begun: its shot waits
  shots.SceneBegan("Logo", 2'100'000);
  EXPECT_EQ(shots.Due(3'099'999), std::vector<std::string>{"absolute.png"});  // at 3 s
  // The logo began at 2'100'000 and its shot is 1'000'000 later, so it is due at exactly 3'100'000
  // and not one microsecond sooner.
  EXPECT_EQ(shots.Due(3'100'000), std::vector<std::string>{"logo.png"});
  shots.SceneBegan("Intro", 4'000'000);
  shots.SceneBegan("Logo", 4'000'000);  // a second beginning finds nothing left to time
  // 4'000'000 + 500'000 has passed; logo.png was already handed over, so the second beginning does
  // not bring it back.
  EXPECT_EQ(shots.Due(10'000'000), std::vector<std::string>{"intro.png"});
  EXPECT_TRUE(shots.Due(99'000'000).empty());  // a scene that never began takes no picture
}

TEST(TimedShots, ShotsDueTogetherComeEarliestFirstAndEqualTimesInTheOrderGiven) {
  // Given out of time order, so the sort shows; c.png and d.png tie at 5 and must keep their
  // order.
  TimedShots shots({{"", 5, "c.png"}, {"", 2, "a.png"}, {"", 5, "d.png"}, {"Logo", 3, "e.png"}});
  shots.SceneBegan("Logo", 2);  // e at 5, after the two already there
  EXPECT_EQ(shots.Due(100), (std::vector<std::string>{"a.png", "c.png", "d.png", "e.png"}));
}

}  // namespace
}  // namespace ri3
