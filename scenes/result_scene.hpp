#pragma once
// The result scene: the face composed (face_composition.hpp) and rated (face_evaluation.hpp), then its last
// phase, an animation beside the finished face until a button, a white-out closing in on the face, the typed
// credits and the maker's emblem.

#include <array>
#include <string_view>

#include "gfx/image_files.hpp"
#include "gfx/palette_schemes.hpp"

namespace ri3 {

struct Game;

// The loop's four banks, forward through their slots 1..lastSlot and back, at (500 + h, 340); they move a
// pixel a frame.
constexpr BankFormat LoopBank(std::string_view name, int slots) {
  return {name, 4612, slots, 100, 110, true, slots};
}
inline constexpr std::array<BankFormat, 4> kLoopBanks = {LoopBank("ANI3.SPR", 6), LoopBank("ANI4.SPR", 6),
                                                         LoopBank("ANI5.SPR", 6), LoopBank("ANI6.SPR", 5)};
// The circle laid over the face at (276, 180): an And mask in slot 1, an Xor sprite in slot 2.
inline constexpr BankFormat kCircleBank = {"CIRCLE.SPR", 4132, 2, 83, 81, false, 2};
// The maker's emblem at (425, 435), drawn in colour 5 only, which then rises from black to white.
inline constexpr PictureFormat kEmblem = {"QOLM.SPR", 205, 35, true};
inline constexpr int kEmblemColour = 5;

// The credit screen's colours, faded to from the white-out. The entries it leaves out keep TargetPalette's
// zero.
inline constexpr std::array<IndexedColour, 14> kCreditColours = {{
    {1, {13, 33, 63}},
    {2, {23, 43, 63}},
    {3, {33, 53, 63}},
    {4, {58, 60, 63}},
    {6, {0, 0, 43}},
    {7, {33, 33, 33}},
    {8, {43, 43, 43}},
    {9, {53, 53, 53}},
    {10, {63, 63, 63}},
    {11, {38, 38, 38}},
    {12, {43, 43, 43}},
    {13, {53, 53, 53}},
    {14, {63, 63, 63}},
    {15, {63, 63, 63}},
}};
// The colours the credits end in, the emblem at its brightest.
inline constexpr ColourSet kCreditsPalette = WithColours(
    WithColours(ColourSet{}, kCreditColours), std::array<IndexedColour, 1>{{{kEmblemColour, {63, 63, 63}}}});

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
