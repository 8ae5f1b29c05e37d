#pragma once
// The two opening scenes: the logo flaring up on a dark blue band, then the title on a grey band fading to
// white.

#include <string_view>

#include "gfx/image_files.hpp"

namespace ri3 {

struct Game;

// The logo, drawn at (175, 200) on its band. The title the intro shows is the backdrop's (kTitlePicture).
inline constexpr PictureFormat kLogoPicture = {"LOGO.SPR", 290, 74, true};

// The intro's two lines under the title picture.
inline constexpr std::string_view kSpacedTitle = "M I R A V E L L O   3   p l u s";
inline constexpr std::string_view kSpacedCredit = "P r e s e n t   b y   Q O L M";

void RunLogoScene(Game& game);
void RunIntroScene(Game& game);

// The logo's flare: 63 steps raising every component of entries 1..15 towards 63, each entry written to its
// register; entry 0 is left alone so the background stays as it is.
void FlareToWhite(Game& game);

}  // namespace ri3
