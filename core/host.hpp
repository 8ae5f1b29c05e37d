#pragma once
// The host: all the game knows of the machine it runs on. Game code calls nothing else outside itself,
// and never knows whether a window or the headless runner serves it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace ri3 {

class Display;

struct MouseState {
  std::int16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  std::int16_t x = 0;        // 0..639
  std::int16_t y = 0;        // 0..479
};

class Host {
 public:
  virtual ~Host() = default;

  // The display whose screen and registers this host shows. Set once by the entry before the run.
  virtual void AttachDisplay(const Display& display) { display_ = &display; }

  // --- clock ---
  // Seconds since midnight of the local time of day, as the game reads it (also a busy-poll point).
  virtual std::int32_t ReadTimeOfDay() = 0;
  // Blocks for the given microseconds.
  virtual void Wait(std::uint32_t microseconds) = 0;

  // --- mouse driver ---
  // Reset: the driver's status (0 = no driver, -1 = installed) and its number of buttons.
  virtual std::int16_t MouseReset(std::int16_t& buttons) = 0;
  virtual MouseState ReadMouse() = 0;
  // The driver's show/hide count: the cursor shows only while the count is 0; reset leaves it at -1.
  void MouseShow() {
    if (cursorCount_ < 0) ++cursorCount_;
  }
  void MouseHide() { --cursorCount_; }
  bool CursorVisible() const { return cursorCount_ == 0; }

  // --- video BIOS ---
  virtual std::string DetectAdapter() = 0;

  // --- what the run reports ---
  // A trace event ("begin", "end", "open", "write", "pause", "input", "exit"); printed only when tracing is
  // on.
  virtual void Trace(std::string_view event, std::string_view detail) = 0;
  // A scene begins (after its "begin" trace line): the moments counted from its start begin here.
  virtual void SceneBegan(std::string_view /*scene*/) {}
  // A scene has just ended: the host may write a picture of the screen.
  virtual void SceneEnded(std::string_view scene) = 0;
  // The game has written the whole file `path` (FACE.DAT): a host that must pass it on (the page keeps it in
  // the browser's storage) hears it here.
  virtual void FileWritten(const std::filesystem::path& /*path*/) {}

 protected:
  const Display* display_ = nullptr;
  int cursorCount_ = -1;
};

}  // namespace ri3
