#pragma once
// The C library's own character set converter (glibc's iconv knows JOHAB): an oracle for the game's Johab
// tables that shares nothing with them.

#include <iconv.h>

#include <optional>
#include <string>

namespace ri3::test {

class SystemConverter {
 public:
  SystemConverter(const char* to, const char* from);
  ~SystemConverter();
  SystemConverter(const SystemConverter&) = delete;
  SystemConverter& operator=(const SystemConverter&) = delete;

  // False when the C library does not know one of the two character sets.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The converted bytes, or nothing when the converter refuses the input.
  std::optional<std::string> operator()(const std::string& in) const;

 private:
  iconv_t cd_;
};

// UTF-8 text as the system writes it in Johab; throws std::runtime_error when it cannot.
std::string SystemJohab(const std::string& utf8);

}  // namespace ri3::test
