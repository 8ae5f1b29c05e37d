// Writes the small fixture data set (every file the game opens, tiny blocks) into a folder:
//   make_fixture_data DIR

#include <cstdio>

#include "tests/shared/fixture_data.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_fixture_data DIR\n", stderr);
    return 2;
  }
  ri3::test::MakeFixtureDataSet(argv[1]);
  return 0;
}
