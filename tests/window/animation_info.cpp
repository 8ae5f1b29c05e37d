// Decodes an animated GIF (giflib) or WebP (libwebp) and tells what it holds, for the window tests' scripts.
//   animation_info FILE [PNG]  ->  "frames N hundredths T size WxH shortest S last L" (the shortest and the
//   last frame's delay, in hundredths); exit 1 when the file does not decode, or when PNG is given and the
//   animation's last picture is not that picture.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/gif_reader.hpp"
#include "tests/support/png_reader.hpp"
#include "tests/support/webp_reader.hpp"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fputs("usage: animation_info FILE [PNG]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string bytes = read.str();
  std::vector<long long> delays;
  ri3::test::GifCanvas last;
  int width = 0, height = 0;
  bool decoded = false;
  if (bytes.size() > 12 && bytes.compare(8, 4, "WEBP") == 0) {
    const auto webp = ri3::test::DecodeWebp(
        bytes, [&](std::size_t, long long, const ri3::test::WebpFrameInfo& f, const ri3::test::GifCanvas& c) {
          delays.push_back(f.durationMs / 10);
          last = c;
        });
    if (webp) decoded = true, width = webp->width, height = webp->height;
  } else {
    const auto gif = ri3::test::DecodeGif(
        bytes, [&](std::size_t, long long, const ri3::test::GifFrameInfo& f, const ri3::test::GifCanvas& c) {
          delays.push_back(f.delay);
          last = c;
        });
    if (gif) decoded = true, width = gif->width, height = gif->height;
  }
  if (!decoded || delays.empty()) {
    std::fprintf(stderr, "animation_info: %s does not decode\n", argv[1]);
    return 1;
  }
  long long total = 0;
  for (const long long d : delays) total += d;
  std::printf("frames %zu hundredths %lld size %dx%d shortest %lld last %lld\n", delays.size(), total, width,
              height, *std::min_element(delays.begin(), delays.end()), delays.back());
  if (argc == 3) {
    const auto picture = ri3::test::ReadPng(argv[2]);
    if (!picture || picture->width != width || picture->height != height || picture->pixels != last) {
      std::fprintf(stderr, "animation_info: the last picture of %s is not %s\n", argv[1], argv[2]);
      return 1;
    }
  }
  return 0;
}
