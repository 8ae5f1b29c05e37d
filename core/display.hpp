#pragma once
// The one display the game draws on: a 640x480 screen of 4-bit colour indices shown through 16 colour
// registers, and the 80x25 colour text screen the program starts and ends on.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ri3 {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

struct Rgb6 {
  std::uint8_t red = 0, green = 0, blue = 0;  // 0..63
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// A 6-bit colour component as the 8-bit one a monitor shows: round(v * 255 / 63).
constexpr std::uint8_t Expand6(int v) {
  return static_cast<std::uint8_t>(((v & 63) * 255 * 2 + 63) / 126);
}

enum class DisplayMode { Text, Graphics };

struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t colour = 0x07;  // low nibble foreground, high nibble background
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// The VGA's sixteen default colours, as loaded on entering the graphics mode.
extern const std::array<Rgb6, 16> kDefaultRegisters;

class Display {
 public:
  Display();

  DisplayMode mode() const { return mode_; }
  // Bumped by every change of pixels, registers, text or mode, so a host can tell when to show a new frame.
  std::uint64_t generation() const { return generation_; }

  // --- mode switches ---
  void EnterGraphicsMode();  // screen to colour 0, default registers
  void EnterTextMode();      // text screen cleared, cursor at row 1, column 1

  // --- colour registers (a register keeps the low six bits of each component) ---
  void WriteRegister(int index, int red, int green, int blue);
  Rgb6 ReadRegister(int index) const { return registers_[static_cast<std::size_t>(index & 15)]; }
  const std::array<Rgb6, 16>& registers() const { return registers_; }
  std::uint64_t registerWrites() const { return registerWrites_; }

  // --- graphics drawing; everything is clipped to the screen ---
  void SetPixel(int x, int y, int colour) {
    if (static_cast<unsigned>(x) < kScreenWidth && static_cast<unsigned>(y) < kScreenHeight) {
      pixels_[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(colour & 15);
      ++generation_;
    }
  }
  // Colour index of an on-screen pixel; 0 off the screen.
  int GetPixel(int x, int y) const {
    if (static_cast<unsigned>(x) < kScreenWidth && static_cast<unsigned>(y) < kScreenHeight)
      return pixels_[static_cast<std::size_t>(y * kScreenWidth + x)];
    return 0;
  }
  void Line(int x1, int y1, int x2, int y2, int colour);
  // The same line with a 16-bit pattern taken from bit 15 down, one bit per pixel; 0 bits leave the pixel.
  void PatternLine(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern);
  void Box(int x1, int y1, int x2, int y2, int colour);
  void FilledBox(int x1, int y1, int x2, int y2, int colour);
  void Circle(int cx, int cy, int radius, int colour);
  // One row of pixels starting at (x, y), for the block drawing; the caller has checked the bounds.
  std::uint8_t* Row(int x, int y) {
    ++generation_;
    return &pixels_[static_cast<std::size_t>(y * kScreenWidth + x)];
  }
  const std::array<std::uint8_t, kScreenWidth * kScreenHeight>& pixels() const { return pixels_; }

  // --- the text screen (rows and columns from 1) ---
  void ClearText();
  void SetTextColours(int foreground, int background);
  void LocateCursor(int row, int column);
  // Writes the text at the cursor in the current colours, then moves to column 1 of the next row,
  // scrolling on the bottom row.
  void PrintLine(std::string_view text);
  const TextCell& Cell(int row, int column) const {
    return text_[static_cast<std::size_t>((row - 1) * kTextColumns + (column - 1))];
  }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }

 private:
  void PutChar(char c);
  void NewLine();

  DisplayMode mode_ = DisplayMode::Text;
  std::uint64_t generation_ = 1;
  std::uint64_t registerWrites_ = 0;
  std::array<Rgb6, 16> registers_{};
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels_{};
  std::array<TextCell, kTextColumns * kTextRows> text_{};
  int cursorRow_ = 1, cursorColumn_ = 1;
  std::uint8_t textColour_ = 0x07;
};

// The title between double quotes, centred in blanks on a line of 80 characters (a title of 1..78
// characters): 39 - (L + 1) / 2 blanks before and 40 - (L + 1) / 2 after, halves to the even neighbour.
std::string CentredTitleLine(std::string_view title);

}  // namespace ri3
