#include "gfx/waits.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_host.hpp"

namespace ri3 {
namespace {

using test::TestGame;

TEST(Waits, MicrosecondsAreSixteenBitUnsigned) {
  TestGame g;
  WaitMicroseconds(*g, 0);
  EXPECT_TRUE(g.host.waits.empty());  // returns at once
  WaitMicroseconds(*g, 30000);
  WaitMicroseconds(*g, -1);      // 0xFFFF taken as unsigned
  WaitMicroseconds(*g, 500000);  // only the low 16 bits: 41248 us, not half a second
  WaitMicroseconds(*g, 65536);   // its low 16 bits are 0: no wait at all
  WaitMicroseconds(*g, 65535);
  EXPECT_EQ(g.host.waits, (std::vector<std::uint32_t>{30000, 65535, 41248, 65535}));
}

TEST(Waits, SecondsCountChangesFromPreviousZero) {
  struct Case {
    int startSecond, count, endSecond;
  };
  // Started at second 0 the first read is no change; at any other second it is.
  for (const Case c : {Case{0, 3, 3}, Case{17, 3, 19}, Case{59, 1, 59}, Case{59, 2, 0}}) {
    TestGame g;
    g.host.config().clockSeconds = 12 * 3600 + c.startSecond;
    WaitSeconds(*g, c.count);
    EXPECT_EQ((g.host.config().clockSeconds + static_cast<int>(g.host.Now() / 1'000'000)) % 60, c.endSecond)
        << "from " << c.startSecond;
  }
}

}  // namespace
}  // namespace ri3
