#pragma once
// A Game for scene tests: the mouse played from an --input style script on the headless host's virtual
// clock, in a temporary folder of small data files.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "core/game.hpp"
#include "record/input_script.hpp"
#include "tests/support/run_game.hpp"
#include "tests/support/test_host.hpp"

namespace ri3::test {

class ScriptedTestHost : public TestHost {
 public:
  // Reads once the script is over and this much virtual time has passed end the run (as headless does,
  // sooner).
  static constexpr std::uint64_t kStarvedMicros = 10'000'000;

  // An empty script until Play.
  ScriptedTestHost() : TestHost(HostConfig{}, kStarvedMicros) { PlayScript({}); }
  void Play(std::string_view script) { PlayScript(ParseScript(script)); }
  MouseState ReadMouse() override;
  bool ScriptFinished() const { return script_.Finished(); }

  // Called after every mouse read with the state read, to look at the screen while the scene runs.
  std::function<void(const MouseState&)> onRead;
};

// A zero-filled Game in graphics mode, the mouse driver reset, its data and face folder a fresh temporary
// one.
class ScriptedGame {
 public:
  ScriptedGame();
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  Game& operator*() { return *game; }
  const std::filesystem::path& dir() const { return dir_.path(); }

  ScriptedTestHost host;
  std::unique_ptr<Game> game = std::make_unique<Game>();

 private:
  TempDir dir_;
};

// Writes the data files of the backdrop and the six boards into dir, each picture at its real size and every
// block one colour: panels 7, BOARD1a 0, OK-pressed 12, BACK 3, MV3 13, closing pictures 6 x 5 of colour 3;
// bank slot k is colour (k + c) & 15 with c = 0 for tray and side banks, 5 for centre banks, 10 for the
// button and arrow banks, 7 for switch banks.
void WriteBoardFixtures(const std::filesystem::path& dir);

// The number of trace lines equal to `line` ("open BOARD1a.SPR").
int TraceCount(const TestHost& host, std::string_view line);

}  // namespace ri3::test
