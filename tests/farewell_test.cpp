#include "scenes/farewell.hpp"

#include <gtest/gtest.h>

namespace ri3 {
namespace {

TEST(Farewell, TitleLineIsCentredInEightyColumns) {
  EXPECT_EQ(CentredTitleLine("MIRAVELLO 3 plus"),
            std::string(30, ' ') + "\"MIRAVELLO 3 plus\"" + std::string(32, ' '));
  EXPECT_EQ(CentredTitleLine("ABCDEFGHIJKLM"),
            std::string(32, ' ') + "\"ABCDEFGHIJKLM\"" + std::string(33, ' '));
  for (std::size_t length = 1; length <= 78; ++length) {
    const std::string title(length, 'x');
    const std::string line = CentredTitleLine(title);
    ASSERT_EQ(line.size(), 80u) << length;
    const std::size_t left = line.find('"');
    const std::size_t right = 80 - (left + length + 2);
    EXPECT_LE(left > right ? left - right : right - left, 2u) << length;
    EXPECT_EQ(line.substr(left, length + 2), '"' + title + '"');
  }
}

}  // namespace
}  // namespace ri3
