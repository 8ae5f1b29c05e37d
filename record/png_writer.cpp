#include "record/png_writer.hpp"

#include <png.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "core/careful_write.hpp"

namespace ri3 {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// A string needs no flushing, but a null flush function would make libpng use its own, which takes
// the io pointer for a FILE*.
void NoFlush(png_structp) {}

// The libpng calls, apart: libpng reports its failures by a long jump back here.
bool EncodeInto(png_structp png, png_infop info, std::string& encoded, std::vector<png_byte>& row, int width,
                int height, std::span<const std::uint32_t> pixels) {
  // An error in a libpng call below returns here with a nonzero value, so this comes first. The
  // jump runs no destructors: the string and row buffer therefore belong to the caller.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &encoded, Append, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p =
          pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      // The casts keep the low eight bits: 0x00FF8040 is stored as FF, 80, 40.
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::string EncodePng(int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 ||
      pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    throw std::invalid_argument("EncodePng: fewer pixels than the picture's size");
  std::string encoded;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = png && info && EncodeInto(png, info, encoded, row, width, height, pixels);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) throw std::bad_alloc();  // only memory running out gets here
  return encoded;
}

void WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint32_t> pixels,
              std::string_view shownName) {
  WriteWholeFile(path, EncodePng(width, height, pixels), shownName);
}

}  // namespace ri3
