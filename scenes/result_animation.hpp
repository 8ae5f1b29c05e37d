#pragma once
// The result scene's last phase: an animation beside the finished face until a button, a white-out closing in
// on the face, the typed credits and the maker's emblem. RunResultScene runs all three phases.

#include <array>
#include <string_view>

namespace ri3 {

struct Game;

// True when every two-byte (Hangul) character of a Johab text starts at an odd byte position counted from 1,
// so that the two-byte pieces the typing takes from odd positions never split a syllable.
constexpr bool SyllablesOnOddBytes(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if ((static_cast<unsigned char>(text[i]) & 0x80) == 0) {
      ++i;
      continue;
    }
    if (i % 2 != 0 || i + 1 >= text.size()) return false;
    i += 2;
  }
  return true;
}

// The sixteen credit lines, Johab-encoded.
const std::array<std::string_view, 16>& CreditLines();

// Composition, evaluation, then this scene's animation and credits.
void RunResultScene(Game& game);
void RunResultAnimation(Game& game);

// The 46-frame back-and-forth loop at (500 + h, 340); left as soon as a read finds a button down.
void PlayResultLoop(Game& game);
// Types credit line n (1..16) with its cooling trail, then blinks the cursor three times.
void TypeCreditLine(Game& game, int n, std::string_view text);

}  // namespace ri3
