#include "tests/support/catalogues.hpp"

#include <gtest/gtest.h>

#include "core/files.hpp"

namespace ri3::test {

Catalogue KoreanCatalogue() {
  FileData file;
  const auto failure = ReadOrdinaryFile(RI3_KOREAN_CATALOGUE, 1 << 20, file);
  EXPECT_FALSE(failure) << RI3_KOREAN_CATALOGUE << ": " << (failure ? failure->reason : "");
  auto catalogue = Catalogue::FromMo(file.bytes);
  EXPECT_TRUE(catalogue && !catalogue->empty()) << RI3_KOREAN_CATALOGUE;
  return catalogue ? *catalogue : Catalogue();
}

}  // namespace ri3::test
