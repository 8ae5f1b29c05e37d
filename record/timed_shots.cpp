/*
 * Parses requests for timed shots and holds them until they are due. Shots without a scene are
 * scheduled at once; the others wait until SceneBegan turns their offset into a program time. Due
 * and NextDue work from the front of scheduled_, so they depend on Schedule keeping it sorted.
 */
#include "record/timed_shots.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ri3 {

std::optional<TimedShot> ParseTimedShot(std::string_view text) {
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  std::string_view when = text.substr(0, eq);
  const std::string name(text.substr(eq + 1));
  TimedShot shot;
  // A scene name is letters and digits; a '+' after none is the number's own sign, as it always was.
  if (const auto plus = when.find('+'); plus != std::string_view::npos && plus > 0) {
    // "Intro+2.5" splits into the scene "Intro" and the number "2.5".
    const std::string_view scene = when.substr(0, plus);
    if (!std::all_of(scene.begin(), scene.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
      return std::nullopt;
    shot.scene = scene;
    when = when.substr(plus + 1);
  }
  const std::string number(when);
  char* end = nullptr;
  const double seconds = std::strtod(number.c_str(), &end);
  // Comparing `end` with the string's end refuses trailing text such as "2s".
  if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(seconds) || seconds < 0 ||
      seconds > 86400)
    return std::nullopt;
  if (name.size() < 5 || name.substr(name.size() - 4) != ".png" || name.find('/') != std::string::npos ||
      name[0] == '.')
    return std::nullopt;
  // Adding 0.5 rounds to the nearest microsecond instead of cutting off: 1.5 seconds become
  // 1500000.
  shot.micros = static_cast<std::uint64_t>(seconds * 1e6 + 0.5);
  shot.name = name;
  return shot;
}

TimedShots::TimedShots(std::vector<TimedShot> shots) {
  for (TimedShot& shot : shots)
    if (shot.scene.empty())
      Schedule(shot.micros, std::move(shot.name));
    else
      waiting_.push_back(std::move(shot));
}

void TimedShots::Schedule(std::uint64_t at, std::string name) {
  // upper_bound lands after entries of equal time, which keeps them in the order they were
  // scheduled.
  const auto after = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                                      [](std::uint64_t t, const auto& shot) { return t < shot.first; });
  scheduled_.insert(after, {at, std::move(name)});
}

void TimedShots::SceneBegan(std::string_view scene, std::uint64_t now) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->scene != scene) {
      ++it;
      continue;
    }
    // A scene beginning at 3000000 with an offset of 500000 schedules 3500000. The entry is then
    // erased, so the same scene beginning again does not repeat the shot.
    Schedule(now + it->micros, std::move(it->name));
    it = waiting_.erase(it);
  }
}

std::vector<std::string> TimedShots::Due(std::uint64_t now) {
  std::vector<std::string> due;
  auto it = scheduled_.begin();
  for (; it != scheduled_.end() && it->first <= now; ++it) due.push_back(std::move(it->second));
  scheduled_.erase(scheduled_.begin(), it);
  return due;
}

std::uint64_t TimedShots::NextDue() const {
  return scheduled_.empty() ? std::numeric_limits<std::uint64_t>::max() : scheduled_.front().first;
}

}  // namespace ri3
