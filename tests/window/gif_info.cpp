// Decodes an animated GIF with giflib and tells what it holds, for the window tests' shell scripts.
//   gif_info FILE  ->  "frames N hundredths T size WxH"; exit 1 when the file does not decode.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/gif_reader.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: gif_info FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const auto gif = ri3::test::DecodeGif(bytes.str());
  if (!gif) {
    std::fprintf(stderr, "gif_info: %s does not decode\n", argv[1]);
    return 1;
  }
  std::printf("frames %zu hundredths %lld size %dx%d\n", gif->frames.size(), gif->totalDelay, gif->width,
              gif->height);
  return 0;
}
