/*
 * Holds one iconv descriptor for a pair of character sets, opened and closed with the object, and
 * converts whole strings through it. A refused conversion is an empty optional, which SystemJohab
 * turns into an exception.
 */
#include "tests/support/system_converter.hpp"

#include <stdexcept>

namespace ri3::test {

SystemConverter::SystemConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

SystemConverter::~SystemConverter() {
  if (ok()) iconv_close(cd_);
}

std::optional<std::string> SystemConverter::operator()(const std::string& in) const {
  if (!ok()) return std::nullopt;
  // Puts the descriptor back in its initial state, since calls share it and an earlier one may
  // have stopped midway.
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  // iconv takes a non-const input pointer, hence the copy.
  std::string inCopy = in, out(4 * in.size() + 16, '\0');
  char* inPtr = inCopy.data();
  char* outPtr = out.data();
  std::size_t inLeft = inCopy.size(), outLeft = out.size();
  if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
    return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

std::string SystemJohab(const std::string& utf8) {
  const SystemConverter toJohab("JOHAB", "UTF-8");
  const auto johab = toJohab(utf8);
  if (!johab) throw std::runtime_error("the system cannot write '" + utf8 + "' in JOHAB");
  return *johab;
}

}  // namespace ri3::test
