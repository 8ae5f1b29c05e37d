#include "core/careful_write.hpp"

#include <cstdio>
#include <string>
#include <system_error>

#include "core/errors.hpp"

namespace ri3 {

namespace fs = std::filesystem;

void WriteWholeFile(const fs::path& target, std::string_view bytes, std::string_view shownName) {
  const std::string shown = shownName.empty() ? target.string() : std::string(shownName);
  auto fail = [&](const std::string& why) { throw GameError(ErrorKind::WriteFailed, shown + ": " + why); };
  const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".partial");
  std::error_code ec;
  {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) fail("cannot create it");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
      fs::remove(temporary, ec);
      fail("cannot write it");
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    fs::remove(temporary, ec);
    fail("cannot replace it");
  }
}

}  // namespace ri3
