#pragma once
// FACE.DAT as the face shape board writes it: lines of one blank, decimal digits without leading zeros, one
// blank, CR LF. The reader stops at the first fault, so a wrong file fails a test at once.

#include <string>
#include <vector>

namespace ri3::test {

struct ProfileRead {
  std::vector<int> values;  // the values of the well-formed lines before the first fault
  std::string fault;        // empty when every line was well formed; else what was wrong and where
};

// Reads the values line by line; at most `maxLines` lines are taken (more is a fault).
ProfileRead ReadProfile(const std::string& bytes, std::size_t maxLines = 61);

}  // namespace ri3::test
