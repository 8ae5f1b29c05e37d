#include "host/window_notices.hpp"

#include <algorithm>
#include <utility>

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
  return now < noticeUntil_ && !notice_.empty() ? noticeUntil_ : Clock::time_point::max();
}

std::string NoticeText(std::string_view text, std::size_t columns) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      shown += '?';
    } else if (byte == 0x07) {
      shown += static_cast<char>(byte);  // the recording's dot
    } else {
      shown += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
    }
  }
  if (shown.size() <= columns) return shown;
  // "Screenshot saved: PATH": the words stay, the path gives way at its start.
  const std::size_t label = shown.find(": ");
  const std::size_t kept = label == std::string::npos ? 0 : label + 2;
  if (kept + 3 < columns)
    return shown.substr(0, kept) + "..." + shown.substr(shown.size() - (columns - kept - 3));
  if (columns <= 3) return std::string(columns, '.');
  return "..." + shown.substr(shown.size() - (columns - 3));
}

void DrawNoticeLine(std::string_view text, std::uint32_t foreground, std::uint32_t background, int width,
                    int stride, std::span<std::uint32_t> pixels) {
  width = std::clamp(width, 0, stride);
  if (static_cast<std::size_t>(stride) * kNoticeHeight > pixels.size()) return;
  for (int y = 0; y < kNoticeHeight; ++y)
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * stride, width, background);
  const std::string shown = NoticeText(text, static_cast<std::size_t>(width / kGlyphWidth));
  const int left = (width - static_cast<int>(shown.size()) * kGlyphWidth) / 2;
  constexpr int kTop = (kNoticeHeight - 16) / 2;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::size_t glyph = static_cast<unsigned char>(shown[i]) * std::size_t{16};
    const int x0 = left + static_cast<int>(i) * kGlyphWidth;
    for (int row = 0; row < 16; ++row) {
      const std::uint8_t bits = kCp437Font[glyph + static_cast<std::size_t>(row)];
      std::uint32_t* line = &pixels[static_cast<std::size_t>((kTop + row) * stride + x0)];
      for (int bit = 0; bit < kGlyphWidth; ++bit)
        if (bits & (0x80 >> bit)) line[bit] = foreground;
    }
  }
}

}  // namespace ri3
