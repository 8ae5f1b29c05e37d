#pragma once
// A host for unit tests: a virtual clock, a scripted mouse set by the test, and a record of what was asked.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/game.hpp"
#include "core/host.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {

class TestHost : public Host {
 public:
  std::uint64_t now = 0;
  int clockSeconds = 12 * 3600;
  std::uint64_t readCost = 100;
  std::vector<std::uint32_t> waits;   // every Wait, in order
  std::deque<MouseState> mouseQueue;  // states returned by the next reads; the last one repeats
  MouseState mouse{0, 320, 240};
  int mouseReads = 0;
  std::vector<std::string> trace;  // "event detail"
  std::string adapter = "VGA";
  bool mousePresent = true;

  std::int32_t ReadTimeOfDay() override {
    now += readCost;
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(clockSeconds) + now / 1'000'000) % 86'400);
  }
  void Wait(std::uint32_t us) override {
    waits.push_back(us);
    now += us;
  }
  std::int16_t MouseReset(std::int16_t& buttons) override {
    cursorCount_ = -1;
    buttons = mousePresent ? 3 : 0;
    return mousePresent ? -1 : 0;
  }
  MouseState ReadMouse() override {
    now += readCost;
    ++mouseReads;
    if (!mouseQueue.empty()) {
      mouse = mouseQueue.front();
      mouseQueue.pop_front();
    }
    return mouse;
  }
  std::string DetectAdapter() override { return adapter; }
  void Trace(std::string_view event, std::string_view detail) override {
    trace.push_back(std::string(event) + " " + std::string(detail));
  }
  void SceneEnded(std::string_view) override {}
  int cursorCount() const { return cursorCount_; }
};

// A zero-filled Game on a TestHost, in graphics mode, whose data and face folders are a fresh temporary
// folder (or the folder given).
struct TestGame {
  TempDir folder;
  TestHost host;
  std::unique_ptr<Game> game = std::make_unique<Game>();
  explicit TestGame(const std::filesystem::path& dataFolder = {}) {
    game->host = &host;
    const std::filesystem::path& dir = dataFolder.empty() ? folder.path() : dataFolder;
    game->folders = {dir, dir};
    host.AttachDisplay(game->display);
    game->display.EnterGraphicsMode();
  }
  Game& operator*() { return *game; }
  // A path in the game's data folder.
  std::filesystem::path At(std::string_view name) const { return game->folders.data / name; }
};

}  // namespace ri3::test
