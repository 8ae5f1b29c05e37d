#include "host/window_choices.hpp"

#include <cstdlib>
#include <string>

#include "core/careful_write.hpp"
#include "core/files.hpp"
#include "host/pictures_folder.hpp"

namespace ri3 {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kScalingKey = "scaling=";
}  // namespace

std::optional<Scaling> ScalingNamed(std::string_view name) {
  if (name == "crisp") return Scaling::kCrisp;
  if (name == "fit") return Scaling::kFit;
  return std::nullopt;
}

std::string_view ScalingName(Scaling scaling) {
  return scaling == Scaling::kFit ? "fit" : "crisp";
}

fs::path UserWindowChoicesFile() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const fs::path folder = ConfigFolder(home ? fs::path(home) : fs::path(), config ? fs::path(config) : fs::path());
  return folder.empty() ? fs::path() : folder / "ri3plus" / "window.conf";
}

std::optional<Scaling> ReadScalingChoice(const fs::path& file) {
  if (file.empty()) return std::nullopt;
  constexpr std::size_t kMaxBytes = 4096;  // a line or two; far more is no such file
  FileData data;
  if (ReadOrdinaryFile(file, kMaxBytes, data)) return std::nullopt;
  std::string_view text(reinterpret_cast<const char*>(data.bytes.data()), data.bytes.size());
  std::optional<Scaling> found;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(kScalingKey))
      if (const auto scaling = ScalingNamed(line.substr(kScalingKey.size()))) found = scaling;
  }
  return found;
}

void SaveScalingChoice(const fs::path& file, Scaling scaling) {
  MakeCapturesFolder(file.parent_path());
  WriteWholeFile(file, std::string(kScalingKey) + std::string(ScalingName(scaling)) + "\n");
}

}  // namespace ri3
