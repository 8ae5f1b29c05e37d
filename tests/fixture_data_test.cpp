// The fixture data set itself: what other tests build on must have the game's formats.

#include "tests/shared/fixture_data.hpp"

#include <gtest/gtest.h>

#include "tests/support/run_game.hpp"

namespace ri3::test {
namespace {

TEST(FixtureData, FormatsHaveTheirHeadersAndSizes) {
  const std::string picture = PictureFile(9, 2, 5);
  ASSERT_EQ(picture.size(), 7u + 4u + 2u * 4u * 2u);  // 9 wide: two bytes per plane strip
  EXPECT_EQ(static_cast<unsigned char>(picture[0]), 0xFD);
  EXPECT_EQ(static_cast<unsigned char>(picture[5]), 4u + 16u);  // length field, low byte
  // colour 5 = planes 0 and 2: first strip 0xFF 0x80, second 0, third 0xFF 0x80, fourth 0
  EXPECT_EQ(static_cast<unsigned char>(picture[11]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(picture[12]), 0x80);
  EXPECT_EQ(static_cast<unsigned char>(picture[13]), 0x00);
  EXPECT_EQ(static_cast<unsigned char>(picture[15]), 0xFF);

  const std::string bank = BankFile(452, 4, 2, 1, 0);
  EXPECT_EQ(bank.size(), 7u + 453u * 2u * 5u);
  EXPECT_EQ(static_cast<unsigned char>(bank[7 + 453 * 2]), 2u);  // slot 1 starts with its width

  const std::string text = TextPictureFile(2, 1, 15);
  EXPECT_EQ(text, std::string("\0Picture for TARVO+.\x1b\r\n\0 2\r\n\0 1\r\n\0ss\r\n", 38));
}

TEST(FixtureData, TheSetHoldsEveryFileTheGameChecks) {
  TempDir dir;
  MakeFixtureDataSet(dir.path());
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 59 + 2);
}

}  // namespace
}  // namespace ri3::test
