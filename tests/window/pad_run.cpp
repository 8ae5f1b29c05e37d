// A whole run in the real window played by a gamepad alone: SDL's virtual joystick, plugged in while the logo
// shows, steered by a player of this program's own through the clicks of an input script, as a person would:
// it looks where the game's arrow is (the mouse reads the game makes, as a recorder is told them), tilts the
// stick towards the place and presses A there. On the first board a press of the d-pad steps the arrow 8
// pixels and a d-pad held glides it further. B ends the result's animation; A closes the farewell.
//   pad_run DATA_DIR SCRIPT RECORDING
// Prints "ok: ..." and "FAIL: ..." lines, the trace on stderr; exits with the run's status, 1 when a check
// failed. The caller compares the run's FACE.DAT and grade with the headless run's, and replays RECORDING.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/game.hpp"
#include "entry/run.hpp"
#include "host/pointer_steering.hpp"
#include "host/sdl_window.hpp"
#include "record/input_recorder.hpp"
#include "record/recorder.hpp"

using namespace ri3;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

int failures = 0;
void Check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

struct Click {
  int x, y;
};

std::vector<Click> ScriptClicks(const char* path) {
  std::ifstream in(path);
  std::vector<Click> clicks;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string command;
    Click c{};
    if (words >> command && command == "click" && words >> c.x >> c.y) clicks.push_back(c);
  }
  return clicks;
}

// What the player sees of the game: where the arrow is and what is held, as the game last read it, and the
// scenes begun.
class Eyes final : public Recorder {
 public:
  void MouseRead(std::uint64_t, MouseState state) override {
    {
      const std::lock_guard lock(mutex_);
      last_ = state;
      ++reads_;
    }
    changed_.notify_all();
  }
  void SceneBegan(std::string_view scene, std::uint64_t) override {
    {
      const std::lock_guard lock(mutex_);
      scenes_.emplace_back(scene);
    }
    changed_.notify_all();
  }

  MouseState last() {
    const std::lock_guard lock(mutex_);
    return last_;
  }
  std::uint64_t reads() {
    const std::lock_guard lock(mutex_);
    return reads_;
  }
  // Until a read after the first `seen`, or `within` has passed.
  bool AwaitAnotherRead(std::uint64_t seen, Clock::duration within) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return reads_ != seen; });
  }
  // Until the scene has begun (true) or `within` has passed.
  bool AwaitScene(const std::string& scene, Clock::duration within) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return Began(scene); });
  }
  // Until a read satisfies `want` or `within` has passed.
  template <typename Want>
  bool AwaitRead(Want want, Clock::duration within) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [&] { return want(last_); });
  }

 private:
  bool Began(const std::string& scene) const {
    return std::find(scenes_.begin(), scenes_.end(), scene) != scenes_.end();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  MouseState last_{0, -1, -1};
  std::uint64_t reads_ = 0;
  std::vector<std::string> scenes_;
};

class Player {
 public:
  Player(Eyes& eyes, std::vector<Click> clicks) : eyes_(eyes), clicks_(std::move(clicks)) {}
  // Before the window closes SDL.
  void Unplug() {
    if (pad_) SDL_JoystickClose(pad_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    pad_ = nullptr;
    index_ = -1;
  }

  void Play();
  std::atomic<bool> runOver{false};

 private:
  bool PlugIn();
  void Tilt(double x, double y) {
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
    SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y * 32767));
  }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(pad_, button, down ? 1 : 0);
  }
  // Steers the arrow onto (x, y) with the stick.
  bool SteerTo(int x, int y);
  // Presses `button` and lets it go once the game has seen it held.
  bool Press(SDL_GameControllerButton button, std::int16_t bits);
  void TryTheDpad();

  Eyes& eyes_;
  std::vector<Click> clicks_;
  int index_ = -1;
  SDL_Joystick* pad_ = nullptr;
};

bool Player::PlugIn() {
  // The window's thread starts SDL's pads; plugged in once it has, while the logo shows.
  if (!eyes_.AwaitScene("Logo", 60s)) return false;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "RI3+ test pad";
  for (int i = 0; i < 100 && !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++i) std::this_thread::sleep_for(50ms);
  index_ = SDL_JoystickAttachVirtualEx(&desc);
  if (index_ < 0) return false;
  pad_ = SDL_JoystickOpen(index_);
  return pad_ != nullptr;
}

bool Player::SteerTo(int x, int y) {
  // Past the dead zone by the square root of the way left: the speed then falls with the distance.
  const auto tilt = [](int d) {
    constexpr double zone = PointerSteering::kDeadZone;
    if (d == 0) return 0.0;
    const double past = std::min(1.0, std::sqrt(std::abs(d) / 80.0));
    return (d > 0 ? 1 : -1) * (zone + (1 - zone) * past);
  };
  const auto until = Clock::now() + 20s;
  while (Clock::now() < until) {
    const std::uint64_t seen = eyes_.reads();
    const MouseState m = eyes_.last();
    const int dx = x - m.x, dy = y - m.y;
    if (dx == 0 && dy == 0) {
      Tilt(0, 0);
      std::this_thread::sleep_for(40ms);  // and it stays there
      const MouseState still = eyes_.last();
      if (still.x == x && still.y == y) return true;
      continue;
    }
    Tilt(tilt(dx), tilt(dy));
    // The game reads the mouse as the arrow moves, unless it is busy elsewhere (a fade): then the stick
    // goes back to the middle a while, rather than run the arrow on unseen.
    if (!eyes_.AwaitAnotherRead(seen, 50ms)) {
      Tilt(0, 0);
      std::this_thread::sleep_for(100ms);
    }
  }
  Tilt(0, 0);
  return false;
}

bool Player::Press(SDL_GameControllerButton button, std::int16_t bits) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    Button(button, true);
    const bool seen = eyes_.AwaitRead([bits](const MouseState& m) { return m.buttons == bits; }, 1s);
    Button(button, false);
    if (seen) {
      eyes_.AwaitRead([](const MouseState& m) { return m.buttons == 0; }, 1s);
      return true;
    }
  }
  return false;
}

void Player::TryTheDpad() {
  const MouseState from = eyes_.last();
  const auto right = [&](int more) {
    return [&from, more](const MouseState& m) { return m.x >= from.x + more && m.y == from.y; };
  };
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  const bool stepped = eyes_.AwaitRead(right(8), 1s);
  Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  std::this_thread::sleep_for(100ms);
  const MouseState step = eyes_.last();
  Check(stepped && step.x == from.x + 8 && step.y == from.y,
        "a press of the d-pad steps the arrow 8 pixels (" + std::to_string(from.x) + " to " +
            std::to_string(step.x) + ")");
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  std::this_thread::sleep_for(600ms);
  Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  std::this_thread::sleep_for(100ms);
  const MouseState glided = eyes_.last();
  Check(step.x - glided.x > 8 + 40,
        "the d-pad held glides it on (" + std::to_string(step.x - glided.x) + " pixels in 0.6 s)");
}

void Player::Play() {
  if (!PlugIn()) {
    Check(false, std::string("a virtual pad plugged in: ") + SDL_GetError());
    return;
  }
  Check(true, "a virtual pad plugged in while the logo shows");
  if (!eyes_.AwaitScene("FaceShapeBoard", 60s)) return Check(false, "the face shape board began");
  std::this_thread::sleep_for(2500ms);  // the board fades in before it looks at the mouse
  TryTheDpad();
  int board = 1;
  for (const Click& c : clicks_) {
    if (!SteerTo(c.x, c.y))
      return Check(false,
                   "the stick brought the arrow to " + std::to_string(c.x) + "," + std::to_string(c.y));
    if (!Press(SDL_CONTROLLER_BUTTON_A, 1))
      return Check(false, "A at " + std::to_string(c.x) + "," + std::to_string(c.y) + " was seen");
    const bool ok = board == 1 ? c.x == 380 && c.y == 315 : c.x == 430 && c.y == 287;
    if (ok && ++board <= 6) {
      if (!eyes_.AwaitScene("SelectionBoard" + std::to_string(board), 10s))
        return Check(false, "OK opened board " + std::to_string(board));
    } else if (ok) {
      break;
    }
    std::this_thread::sleep_for(250ms);
  }
  Check(eyes_.AwaitScene("Result", 20s), "OK on board 6 ended the boards");
  // The scene looks at the mouse first in its animation, each of its frames.
  const std::uint64_t before = eyes_.reads();
  Check(eyes_.AwaitAnotherRead(before, 40s), "the result's animation");
  Check(Press(SDL_CONTROLLER_BUTTON_B, 2), "B during the result's animation");
  Check(eyes_.AwaitScene("Farewell", 40s), "B ended the result's animation");
  // The farewell stays until a press.
  std::this_thread::sleep_for(2s);
  while (!runOver) {
    Button(SDL_CONTROLLER_BUTTON_A, true);
    std::this_thread::sleep_for(100ms);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    std::this_thread::sleep_for(400ms);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: pad_run DATA_DIR SCRIPT RECORDING\n", stderr);
    return 64;
  }
  HostConfig config;
  config.trace = true;
  WindowSettings window;
  window.scale = 1;
  auto host = MakeWindowHost(std::move(config), window);
  if (!host) {
    std::puts("SKIP: no display");
    return 77;
  }
  InputRecording recording(argv[3], "pad_run");
  Eyes eyes;
  host->Observe(recording);
  host->Observe(eyes);
  auto game = std::make_unique<Game>();
  game->host = host.get();
  game->folders.data = game->folders.face = argv[1];
  host->AttachDisplay(game->display);

  Player player(eyes, ScriptClicks(argv[2]));
  std::thread playing([&] { player.Play(); });
  const int code = RunAndReport(*game, *host, ReportOnScreen::kYes);
  player.runOver = true;
  playing.join();
  player.Unplug();
  host->Trace("exit", std::to_string(code));
  host.reset();
  Check(code == 0, "the run ended with exit status 0 (" + std::to_string(code) + ")");
  return failures ? 1 : code;
}
