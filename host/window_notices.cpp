#include "host/window_notices.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/translations.hpp"
#include "screen/cp437_font.hpp"

namespace ri3 {

void WindowNotices::Notice(std::string text, Clock::time_point now) {
  const std::lock_guard lock(mutex_);
  notice_ = std::move(text);
  noticeUntil_ = now + kNoticeTime;
}

void WindowNotices::Recording(bool on) {
  const std::lock_guard lock(mutex_);
  recording_ = on;
}

void WindowNotices::Hint(bool on) {
  const std::lock_guard lock(mutex_);
  hint_ = on;
}

void WindowNotices::Paused(bool on) {
  const std::lock_guard lock(mutex_);
  paused_ = on;
}

WindowNotices::Showing WindowNotices::Now(Clock::time_point now) const {
  const std::lock_guard lock(mutex_);
  return {now < noticeUntil_ ? notice_ : std::string(), recording_, hint_, paused_};
}

WindowNotices::Clock::time_point WindowNotices::NextChange(Clock::time_point now) const {
  const std::lock_guard lock(mutex_);
  // At noticeUntil_ itself the notice already counts as gone, as in Now, so a caller who wakes
  // exactly then sees the change.
  return now < noticeUntil_ && !notice_.empty() ? noticeUntil_ : Clock::time_point::max();
}

namespace {

// A character of a notice as the glyphs show it: its bytes (UTF-8) and its columns.
struct ShownCharacter {
  std::string bytes;
  std::size_t columns = 1;
};

std::vector<ShownCharacter> ShownCharacters(std::string_view text) {
  std::vector<ShownCharacter> shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t from = at;
    const char32_t c = NextCharacter(text, at);
    if (c == 0x07 || (c >= 0x20 && c < 0x7F)) {  // ASCII, and the recording's dot
      shown.push_back({std::string(1, static_cast<char>(c))});
    } else if (HangulGlyph(c)) {
      shown.push_back({std::string(text.substr(from, at - from)), 2});
    } else {
      // Any other character, and a control character: the rest of a sequence cut short goes with it.
      while (c >= 0x80 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      shown.push_back({"?"});
    }
  }
  return shown;
}

std::string Joined(std::span<const ShownCharacter> characters) {
  std::string text;
  for (const ShownCharacter& c : characters) text += c.bytes;
  return text;
}

// The last characters of `characters` that fit in `columns`, after "...".
std::string DotsAndEnd(std::span<const ShownCharacter> characters, std::size_t columns) {
  std::size_t from = characters.size(), used = 3;
  while (from > 0 && used + characters[from - 1].columns <= columns) used += characters[--from].columns;
  return "..." + Joined(characters.subspan(from));
}

}  // namespace

const std::array<std::uint16_t, 16>* HangulGlyph(char32_t c) {
  if (c >= kFirstHangulSyllable && c <= kLastHangulSyllable) return &kNoticeHangul[c - kFirstHangulSyllable];
  if (c >= kFirstHangulJamo && c <= kLastHangulJamo)
    return &kNoticeHangul[kHangulSyllables + (c - kFirstHangulJamo)];
  return nullptr;
}

std::string NoticeText(std::string_view text, std::size_t columns) {
  const std::vector<ShownCharacter> shown = ShownCharacters(text);
  std::size_t total = 0;
  for (const ShownCharacter& c : shown) total += c.columns;
  if (total <= columns) return Joined(shown);
  // "Screenshot saved: PATH": the words stay, the path gives way at its start.
  std::size_t label = 0, labelColumns = 0;
  while (label + 1 < shown.size() && !(shown[label].bytes == ":" && shown[label + 1].bytes == " "))
    labelColumns += shown[label++].columns;
  if (label + 1 < shown.size() && labelColumns + 2 + 3 < columns)
    return Joined(std::span(shown).first(label + 2)) +
           DotsAndEnd(std::span(shown).subspan(label + 2), columns - labelColumns - 2);
  if (columns <= 3) return std::string(columns, '.');
  return DotsAndEnd(shown, columns);
}

void DrawNoticeLine(std::string_view text, std::uint32_t foreground, std::uint32_t background, int width,
                    int stride, std::span<std::uint32_t> pixels) {
  width = std::clamp(width, 0, stride);
  if (static_cast<std::size_t>(stride) * kNoticeHeight > pixels.size()) return;
  for (int y = 0; y < kNoticeHeight; ++y)
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * stride, width, background);
  const std::string shown = NoticeText(text, static_cast<std::size_t>(width / kGlyphWidth));
  constexpr int kTop = (kNoticeHeight - 16) / 2;
  // Glyph rows of `glyphWidth` bits (the leftmost the highest of `top`), drawn from column x0.
  const auto draw = [&](int x0, int glyphWidth, const auto& rowBits, std::uint32_t top) {
    for (int row = 0; row < 16; ++row) {
      const std::uint32_t bits = rowBits(row);
      std::uint32_t* line = &pixels[static_cast<std::size_t>((kTop + row) * stride + x0)];
      for (int bit = 0; bit < glyphWidth; ++bit)
        if (bits & (top >> bit)) line[bit] = foreground;
    }
  };
  const int left = (width - static_cast<int>(TerminalColumns(shown)) * kGlyphWidth) / 2;
  int x0 = left;
  for (std::size_t at = 0; at < shown.size();) {
    const char32_t c = NextCharacter(shown, at);
    if (const auto* glyph = HangulGlyph(c)) {
      draw(
          x0, 2 * kGlyphWidth, [&](int row) { return (*glyph)[static_cast<std::size_t>(row)]; }, 0x8000);
      x0 += 2 * kGlyphWidth;
    } else {
      const std::size_t first = (c & 0xFF) * std::size_t{16};
      draw(
          x0, kGlyphWidth, [&](int row) { return kCp437Font[first + static_cast<std::size_t>(row)]; }, 0x80);
      x0 += kGlyphWidth;
    }
  }
}

}  // namespace ri3
