/*
 * Builds the chosen face on the screen from the choices held in game.faceSelection. Parts are laid
 * from back to front through one reused pair of banks, the mask clearing room for its sprite.
 * Smoothing comes last because it blends the pixels that all the layers have left.
 */
#include "scenes/face_composition.hpp"

#include <string_view>

#include "core/display.hpp"
#include "core/game.hpp"
#include "gfx/image_files.hpp"

namespace ri3 {

namespace {

struct Layer {
  const BankFormat& mask;
  const BankFormat& sprite;
  int slot, x, y;
};

}  // namespace

void ComposeFace(Game& game) {
  const FaceSelection& s = game.faceSelection;
  const bool wearsBoard6 = s.board6Choice != 5;  // choice 5 on board 6 is "nothing"
  // Later entries cover earlier ones, so the front hair lies over the eyes and extras.
  const Layer layers[] = {
      {kHairBackMask, kHairBack, s.board2Choice, 286, 179},
      {kEyesMask, s.board3Variant == 0 ? kEyesA : kEyesB, s.board3Choice, 286, 179},
      {kNoseMask, kNose, s.board4Choice, 286, 179},
      {kMouthMask, kMouth, s.board5Choice, 286, 205},
      {s.board6Variant == 0 ? kExtrasAMask : kExtrasBMask, s.board6Variant == 0 ? kExtrasA : kExtrasB,
       s.board6Choice, 286, 182},
      {kHairFrontMask, s.board2Variant == 0 ? kHairFrontA : kHairFrontB, s.board2Choice, 286, 179},
  };
  SpriteBank mask(kPartBankN, kPartBankK), sprite(kPartBankN, kPartBankK);
  for (std::size_t i = 0; i < std::size(layers); ++i) {
    // Index 4 is the board 6 entry, so this test depends on the table's order; those banks end at
    // slot 4 and hold nothing for choice 5.
    if (i == 4 && !wearsBoard6) continue;
    const Layer& layer = layers[i];
    LoadSpriteBank(game, layer.mask.name, mask);
    LoadSpriteBank(game, layer.sprite.name, sprite);
    // The mask keeps what shows through; the sprite's bits are then flipped in.
    DrawBankBlock(game, layer.x, layer.y, layer.slot, mask, DrawMode::kAnd);
    DrawBankBlock(game, layer.x, layer.y, layer.slot, sprite, DrawMode::kXor);
  }
  SmoothFaceArea(game.display);
}

void SmoothFaceArea(Display& display) {
  for (int y = kSmoothTop; y <= kSmoothBottom; ++y) {
    for (int x = kSmoothLeft; x <= kSmoothRight; ++x) {
      // The weights add up to 7: centre 4 with neighbours 5, 5, 4, 4 sums to 30 and stores 33 / 7
      // = 4.
      const int sum = 3 * display.GetPixel(x, y) + display.GetPixel(x, y - 1) + display.GetPixel(x - 1, y) +
                      display.GetPixel(x, y + 1) + display.GetPixel(x + 1, y);
      // The nearest integer to sum / 7; a seventh is never exactly a half.
      display.SetPixel(x, y, (sum + 3) / 7);
    }
  }
}

}  // namespace ri3
