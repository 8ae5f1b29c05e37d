#pragma once
// Labels in the game's own fonts: drawn with the game's text drawing from HANGUL.FNT and ENGLISH.FNT.

#include <filesystem>

#include "tools/data_art.hpp"

namespace ri3::data {

// A painter drawing UTF-8 labels (ASCII and Hangul syllables) with the fonts in `fontDir`. A label whose ink
// falls outside the picture is refused.
LabelPainter MakeFontPainter(const std::filesystem::path& fontDir);

}  // namespace ri3::data
