/*
 * Feeds the picture to libpng one row at a time, splitting each 32-bit value into three bytes. An
 * error inside libpng jumps back to the setjmp, and success and failure then meet at the same
 * clean-up.
 */
#include "host/png_writer.hpp"

#include <png.h>

#include <cstdio>
#include <vector>

namespace ri3 {

bool WritePng(const std::filesystem::path& path, int width, int height,
              std::span<const std::uint32_t> pixels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  // Made before setjmp: a jump back must not skip the destructor of an object made after it.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (ok && setjmp(png_jmpbuf(png)))
    ok = false;
  else if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
        row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // The file is closed even when ok is false, and buffered bytes that fail to reach the disk at
  // closing count as a failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace ri3
