#pragma once
// Text pictures: small pictures stored as text lines, one character per pixel (colour + 100), and the spiral
// dissolve that lets one appear in 25 interleaved passes.
//
// The file: a header line "Picture for TARVO+." and ESC, a width line, a height line, then one line per row;
// each line begins with a NUL and ends in CR LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ri3 {

struct Game;

inline constexpr std::string_view kTextPictureHeader = "Picture for TARVO+.\x1b";

// The most a text picture can be: its header, width and height lines and 168 rows (what the largest lines
// array holds), each line at most 640 characters (the screen's width) with its NUL and CR LF. A file goes on
// beyond that only with rows that cannot be shown; it is read no further.
inline constexpr std::size_t kTextPictureMaxRows = 168, kTextPictureMaxColumns = 640;
inline constexpr std::size_t kTextPictureMaxBytes =
    (kTextPictureMaxRows + 3) * (1 + kTextPictureMaxColumns + 2);

// Reads the named text picture into lines (created by the caller with indices 0..M): element 0 the width
// text, element 1 the height text, elements 2..H + 1 the rows. A wrong header leaves lines as it was. A
// height whose rows do not fit in lines is "Subscript out of range"; a file that ends before its rows, "Input
// past end of file"; one that needs more than kTextPictureMaxBytes, "Bad data file".
void ReadTextPicture(Game& game, std::string_view fileName, std::vector<std::string>& lines);

// Sets the picture's pixels with its top-left at (x, y) in 25 passes over a 5x5 grid of phases, spiralling
// inwards from the top-left corner, and waits delay microseconds after each pass. A colour outside 0..15 is
// drawn as 15, pixels off the screen are skipped. A row shorter than the width is an "Illegal function call"
// when its first missing character is reached; the passes before stay drawn. pictureName, when given, names
// the picture in error reports.
void DissolveTextPicture(Game& game, int x, int y, const std::vector<std::string>& lines, int delay,
                         std::string_view pictureName = {});

}  // namespace ri3
