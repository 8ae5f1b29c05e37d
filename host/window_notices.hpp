#pragma once
// The window's own lines over the game's picture, never part of it (the screen, the shots, the recordings
// and the GIFs never hold them): a passing notice ("Screenshot saved: PATH", "GIF saved: PATH", the input
// script's end), the mark
// of an F9 recording, the line that says the game is paused, and the hint under a screen that waits to be
// closed. Any thread says what to show;
// the window's thread asks what that is now and draws it, in the text screen's 8x16 glyphs.
// One rule for the terminal: a notice of a file written goes with the file's path alone on standard output
// (what a script reads); a notice of what did not go as asked with a "ri3plus:" line on standard error; a
// notice of what only changes the window (the scaling; F9 starting, told by its mark; the input script's end,
// from which the player has the mouse) is the window's alone.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "core/translations.hpp"
#include "host/hangul_glyphs.hpp"

namespace ri3 {

// In English; the window shows them in the user's language (Tr).
inline constexpr std::string_view kCloseHint = TrLater("Click or press a key to close");
inline constexpr std::string_view kPausedLine = TrLater("Paused - press P to go on");
inline constexpr std::string_view kScriptEndedNotice = TrLater("The input script has ended: the mouse is yours");
inline constexpr std::string_view kRecordingMark = "\x07 REC";  // a dot and REC, as a recorder shows it

class WindowNotices {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a notice stays.
  static constexpr Clock::duration kNoticeTime = std::chrono::seconds(4);

  // Shows `text` from `now` for kNoticeTime, in place of the notice before it.
  void Notice(std::string text, Clock::time_point now);
  void Recording(bool on);
  void Hint(bool on);
  void Paused(bool on);

  struct Showing {
    std::string notice;  // empty: none
    bool recording = false;
    bool hint = false;
    bool paused = false;
    friend bool operator==(const Showing&, const Showing&) = default;
  };
  Showing Now(Clock::time_point now) const;
  // When Now() next changes by itself (a notice running out); Clock::time_point::max() when it will not.
  Clock::time_point NextChange(Clock::time_point now) const;

 private:
  mutable std::mutex mutex_;
  std::string notice_;
  Clock::time_point noticeUntil_{};
  bool recording_ = false, hint_ = false, paused_ = false;
};

// The 16x16 glyph of a Hangul syllable or compatibility jamo (16 rows, bit 15 the leftmost pixel), for a
// notice in Korean or a Korean path; null for any other character.
const std::array<std::uint16_t, 16>* HangulGlyph(char32_t c);

// `text` as the glyphs can show it in at most `columns` columns, a Hangul character taking two: ASCII and
// Hangul as they are, every other character (UTF-8 in a path) and control character '?'. Too long, what
// follows its first ": " gives way at its start to "..." (a path's end names the file), or, with no room for
// that, the whole text's start.
std::string NoticeText(std::string_view text, std::size_t columns);

// The height of a line: a glyph and two pixels above and below it.
inline constexpr int kNoticeHeight = 20;
inline constexpr int kGlyphWidth = 8;

// Draws one line into `pixels` (ARGB, rows of `stride` pixels, at least kNoticeHeight of them): a band
// `width` pixels wide of `background`, `text` (as NoticeText gives it) centred on it in `foreground`, in the
// text screen's glyphs and Unifont's Hangul.
void DrawNoticeLine(std::string_view text, std::uint32_t foreground, std::uint32_t background, int width,
                    int stride, std::span<std::uint32_t> pixels);

}  // namespace ri3
