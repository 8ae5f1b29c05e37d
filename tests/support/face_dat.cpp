/*
 * Parses the profile text strictly, one CR LF line at a time, and returns at the first fault with
 * the values read so far. Empty input gives no values and no fault, so a caller must check the
 * number of values itself.
 */
#include "tests/support/face_dat.hpp"

namespace ri3::test {

ProfileRead ReadProfile(const std::string& bytes, std::size_t maxLines) {
  ProfileRead read;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::string where =
        "line " + std::to_string(read.values.size() + 1) + " (byte " + std::to_string(at) + ")";
    if (read.values.size() == maxLines) {
      read.fault = "more than " + std::to_string(maxLines) + " lines at " + where;
      return read;
    }
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      read.fault = "no CR LF after " + where;
      return read;
    }
    const std::string line = bytes.substr(at, end - at);
    const std::string digits = line.size() >= 3 ? line.substr(1, line.size() - 2) : "";
    bool wellFormed = line.size() >= 3 && line.front() == ' ' && line.back() == ' ' && digits.size() <= 4 &&
                      (digits.size() == 1 || digits[0] != '0');
    for (const char c : digits) wellFormed = wellFormed && c >= '0' && c <= '9';
    if (!wellFormed) {
      read.fault = "'" + line + "' is not blank, digits, blank at " + where;
      return read;
    }
    // At most four digits get this far, so std::stoi cannot overflow.
    read.values.push_back(std::stoi(digits));
    at = end + 2;
  }
  return read;
}

}  // namespace ri3::test
