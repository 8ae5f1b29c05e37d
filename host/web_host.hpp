#pragma once
// The web host: the game in a browser page, compiled to WebAssembly.
//
// The page has one thread. The game runs on it as it does everywhere, and hands the browser its turn only in
// its waits and in mouse or clock polls that see nothing new (the build's ASYNCIFY suspends the game there).
// While the game rests the page delivers pointer events and animation frames: a frame turns the screen
// through the registers into the canvas, at most once per animation frame, only when the picture changed, and
// only the rows that changed (the browser's cost grows with what it is handed). What a host on a real clock
// shares (the polls, the waits, the mouse, the pause) is host/real_clock_host.hpp; this is what the page
// supplies: its clock, its rests, where a picture goes. web_host.cpp is the one place that talks to the
// page's JavaScript.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/changed_rows.hpp"
#include "host/real_clock_host.hpp"
#include "record/recorder.hpp"

namespace ri3 {

// The page's pictures: a shot line of the input script (and with --scene-shots each scene's end) is offered
// to the player as a download of that name; the page makes the PNG.
class PagePictures final : public Recorder {
 public:
  explicit PagePictures(bool sceneShots) : sceneShots_(sceneShots) {}
  void SceneEnded(const Display& display, int number, std::string_view scene) override;
  void ShotAsked(const Display& display, const std::string& name) override;

 private:
  static void Offer(const Display& display, const std::string& name);
  bool sceneShots_;
};

class WebHost final : public RealClockHost {
 public:
  // A wait that ends late is made up for by the next one, up to this much: the browser's timers wake a
  // little late, and sixty waits of a fade must still take their nominal time.
  static constexpr double kMaxCatchUpMs = 10;

  WebHost();
  // The run's settings, once the page's command line is read.
  void Configure(HostConfig config);
  // Tells the page the run has begun (it may send input and ask for frames from now on) and has ended.
  void Started();
  void Ended(int exitCode);

  // FACE.DAT written: the page keeps it in the browser's storage.
  void FileWritten(const std::filesystem::path& path) override;
  // Scenes begun and files opened go to the page too, for the canvas's label.
  void Trace(std::string_view event, std::string_view detail) override;

  // --- called by the page while the game rests ---
  // A pointer event in screen coordinates, with all the buttons held after it (bit 0 left, 1 right, 2
  // middle).
  void Pointer(int x, int y, int buttons);
  // The page ends the run (another data folder, play again): the game stops at its next host call.
  void Quit() { quit_ = true; }
  // Hands the page the picture for the canvas, 640x480 RGBA, and the band of its rows that changed since the
  // frame last drawn (all of them with `force`), by its call Module.web.frame(rgba, firstRow, rowCount); no
  // call when nothing changed.
  void Frame(bool force);
  // The page's pause is the base's SetPaused: program time (and the time of day the game reads) stands still
  // in between, and the game rests meanwhile.
  // Tells the page to draw the screen as it is now, at once: the run's last picture, without the text cursor.
  void ShowNow();

 private:
  TimePoint RealNow() const override;
  void RestUntil(TimePoint until, bool wakeOnInput, bool exact) override;
  // Asks the page for an animation frame when the picture differs from the one it drew last.
  void SendPicture(TimePoint now, const Shown& shown) override;
  void CheckQuit() const override;
  // The page says the mouse is the player's now, and its keys and pads go on from (x, y).
  void ScriptEnded(std::int16_t x, std::int16_t y) override;

  bool quit_ = false;

  Shown drawn_{};
  bool everDrawn_ = false;
  ChangedRows changes_;                 // of the picture last drawn
  std::vector<std::uint32_t> picture_;  // 0x00RRGGBB
  std::vector<std::uint8_t> rgba_;
};

}  // namespace ri3
