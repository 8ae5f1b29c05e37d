#pragma once
// The last scene: the picture fades out and the run ends on the text screen with a few farewell lines.

#include <string>
#include <string_view>

namespace ri3 {

struct Game;

// The title between double quotes, centred in blanks on a line of 80 characters (title of 1..78 characters).
std::string CentredTitleLine(std::string_view title);

void RunFarewellScene(Game& game);

}  // namespace ri3
