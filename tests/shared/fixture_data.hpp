#pragma once
// Small, valid data files for tests that must not depend on the art: every picture, bank and text picture the
// game opens, in the right format and bank bounds, each block a tiny square of one colour.

#include <filesystem>
#include <string>

namespace ri3::test {

// A picture file holding one W x H block of one colour.
std::string PictureFile(int width, int height, int colour);
// A bank file of bounds (0..n, 0..k): slots 1..k hold W x H blocks of colour (slot number + colour) & 15.
std::string BankFile(int n, int k, int width, int height, int colour);
// A text picture of W x H pixels of one colour.
std::string TextPictureFile(int width, int height, int colour);

// Writes all 59 data files and the two font files (blank glyphs) into dir.
void MakeFixtureDataSet(const std::filesystem::path& dir);

}  // namespace ri3::test
