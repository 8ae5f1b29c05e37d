#pragma once
// The pictures asked for at chosen moments of a run (--shot-at): at a program time, or at a time after a
// scene began, so that a scene put in before it moves the picture with it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ri3 {

struct TimedShot {
  std::string scene;         // empty: `micros` counts from the start of the run
  std::uint64_t micros = 0;  // program time after the run's start, or after the scene's
  std::string name;          // the picture's file name, NAME.png
  friend bool operator==(const TimedShot&, const TimedShot&) = default;
};

// "SECONDS=NAME.png" or "SCENE+SECONDS=NAME.png" (SCENE letters and digits, SECONDS 0 to 86400, NAME.png a
// plain file name); nothing when the text is neither.
std::optional<TimedShot> ParseTimedShot(std::string_view text);

// The shots of a run not yet taken. A scene's shots get their time when the scene begins; a shot whose time
// has come is taken at the host's next look at the clock, the same for both forms.
class TimedShots {
 public:
  TimedShots() = default;
  explicit TimedShots(std::vector<TimedShot> shots);

  // The scene begins at program time now.
  void SceneBegan(std::string_view scene, std::uint64_t now);
  // The names of the shots due by program time now, earliest first (equal times in the order given); they
  // are taken out.
  std::vector<std::string> Due(std::uint64_t now);
  // The program time the next scheduled shot is due at, or the largest value (a scene's shots count only
  // once their scene has begun).
  std::uint64_t NextDue() const;

 private:
  std::vector<TimedShot> waiting_;                                // their scene has not begun
  std::vector<std::pair<std::uint64_t, std::string>> scheduled_;  // by time
  void Schedule(std::uint64_t at, std::string name);
};

}  // namespace ri3
