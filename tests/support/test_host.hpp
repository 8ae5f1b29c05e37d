#pragma once
// A host for unit tests: the headless host (its virtual clock, its driver) with a mouse the test sets, and
// a record of what was asked.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.hpp"
#include "host/headless_host.hpp"
#include "tests/support/run_game.hpp"

namespace ri3::test {

class TestHost : public HeadlessHost {
 public:
  TestHost() : TestHost(HostConfig{}, 0) {}
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  std::vector<std::uint32_t> waits;   // every Wait, in order
  std::deque<MouseState> mouseQueue;  // states returned by the next reads; the last one repeats
  MouseState mouse{0, 320, 240};
  int mouseReads = 0;
  std::vector<std::string> trace;  // "event detail"
  std::function<void()> onWait;    // called after every Wait, to look at the screen as it is then

  // The headless host's settings, for a test to change before the run (adapter, mouse driver, clock).
  HostConfig& config() { return config_; }
  int cursorCount() const { return cursorCount_; }

  void Wait(std::uint32_t us) override {
    waits.push_back(us);
    HeadlessHost::Wait(us);
    if (onWait) onWait();
  }
  MouseState ReadMouse() override {
    ++mouseReads;
    return HeadlessHost::ReadMouse();
  }
  void Trace(std::string_view event, std::string_view detail) override {
    trace.push_back(std::string(event) + " " + std::string(detail));
  }

 protected:
  // Reads that starve end the run after starvedMicros (0: never).
  TestHost(HostConfig config, std::uint64_t starvedMicros)
      : HeadlessHost(std::move(config), {[this] { return NextQueued(); }, starvedMicros}) {}

 private:
  MouseState NextQueued() {
    if (!mouseQueue.empty()) {
      mouse = mouseQueue.front();
      mouseQueue.pop_front();
    }
    return mouse;
  }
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
