#include "tests/support/viewer_frames.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>

#include "tests/shared/child_process.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {

namespace fs = std::filesystem;

namespace {

// The program of that name in one of PATH's folders.
std::optional<fs::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0) return fs::path(folder) / name;
  return std::nullopt;
}

}  // namespace

std::uint32_t PictureChecksum(const GifCanvas& canvas) {
  // Adler-32 of the RGB bytes, the sums reduced once a run of pixels short of overflowing them (zlib's 5552
  // bytes) rather than at every byte.
  constexpr std::uint32_t kModulus = 65521;
  constexpr std::size_t kPixelsPerReduction = 5552 / 3;
  std::uint32_t a = 1, b = 0;
  for (std::size_t from = 0; from < canvas.size(); from += kPixelsPerReduction) {
    const std::size_t to = std::min(canvas.size(), from + kPixelsPerReduction);
    for (std::size_t i = from; i < to; ++i) {
      const std::uint32_t pixel = canvas[i];
      a += (pixel >> 16) & 0xFF;
      b += a;
      a += (pixel >> 8) & 0xFF;
      b += a;
      a += pixel & 0xFF;
      b += a;
    }
    a %= kModulus;
    b %= kModulus;
  }
  return b << 16 | a;
}

std::optional<std::vector<ViewedFrame>> FramesAsFfmpegPlaysThem(const fs::path& path, std::string& why) {
  const auto ffmpeg = FindProgram("ffmpeg");
  if (!ffmpeg) {
    why = "no ffmpeg on PATH (scripts/deps.sh test installs it)";
    return std::nullopt;
  }
  TempDir io;
  const fs::path hashes = io.path() / "frames.txt", errors = io.path() / "err.txt";
  // Every frame decoded (none dropped or repeated), each frame's time in hundredths as the GIF counts them.
  ChildProcess child({{ffmpeg->string(), "-nostdin", "-v", "error", "-i", path.string(), "-fps_mode",
                       "passthrough", "-enc_time_base", "1:100", "-pix_fmt", "rgb24", "-f", "framehash",
                       "-hash", "adler32", hashes.string()},
                      {},
                      Output::Discard(),
                      Output::ToFile(errors)});
  const int status = child.WaitAtMost(std::chrono::seconds(120));
  if (status != 0) {
    why = "ffmpeg ended with " + std::to_string(status) + ": " + ReadFile(errors);
    return std::nullopt;
  }
  std::vector<ViewedFrame> frames;
  std::istringstream lines(ReadFile(hashes));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // stream, dts, pts, duration, size, hash
    std::istringstream fields(line);
    std::string field[6];
    for (auto& f : field) std::getline(fields >> std::ws, f, ',');
    ViewedFrame frame;
    frame.start = std::stoll(field[2]);
    frame.adler = static_cast<std::uint32_t>(std::stoul(field[5], nullptr, 16));
    frames.push_back(frame);
  }
  if (frames.empty()) why = "ffmpeg gave no frames";
  return frames;
}

}  // namespace ri3::test
