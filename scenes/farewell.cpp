#include "scenes/farewell.hpp"

#include <cmath>

#include "app/game.hpp"

namespace ri3 {

std::string CentredTitleLine(std::string_view title) {
  const double half = (static_cast<double>(title.size()) + 1) / 2;
  // One run rounds down and the other up, so the line is always 80 characters.
  const auto left = static_cast<std::size_t>(std::nearbyint(39 - half));
  const auto right = static_cast<std::size_t>(std::nearbyint(40 - half));
  return std::string(left, ' ') + '"' + std::string(title) + '"' + std::string(right, ' ');
}

}  // namespace ri3
