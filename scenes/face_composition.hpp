#pragma once
// The result scene's first phase: the chosen parts laid over the shaded face, then the face area smoothed.

#include <array>
#include <string_view>

#include "gfx/image_files.hpp"

namespace ri3 {

struct Game;
class Display;

// The part banks: a mask (.BSP) and a sprite (.SPR) for each layer, slot s the part of choice s; board 6's
// fifth choice is no part at all.
inline constexpr int kPartBankN = 3172, kPartBankK = 5;
constexpr BankFormat PartBank(std::string_view name, int height, int lastSlot = kPartBankK) {
  return {name, kPartBankN, kPartBankK, 68, height, false, lastSlot};
}
inline constexpr BankFormat kHairBackMask = PartBank("DATA1.BSP", 96), kHairBack = PartBank("DATA1.SPR", 96);
inline constexpr BankFormat kHairFrontMask = PartBank("DATA2.BSP", 96),
                            kHairFrontA = PartBank("DATA2A.SPR", 96),
                            kHairFrontB = PartBank("DATA2B.SPR", 96);
inline constexpr BankFormat kEyesMask = PartBank("DATA3.BSP", 96), kEyesA = PartBank("DATA3A.SPR", 96),
                            kEyesB = PartBank("DATA3B.SPR", 96);
inline constexpr BankFormat kNoseMask = PartBank("DATA4.BSP", 96), kNose = PartBank("DATA4.SPR", 96);
inline constexpr BankFormat kMouthMask = PartBank("DATA5.BSP", 70), kMouth = PartBank("DATA5.SPR", 70);
inline constexpr BankFormat kExtrasAMask = PartBank("DATA6A.BSP", 93, 4),
                            kExtrasA = PartBank("DATA6A.SPR", 93, 4);
inline constexpr BankFormat kExtrasBMask = PartBank("DATA6B.BSP", 93, 4),
                            kExtrasB = PartBank("DATA6B.SPR", 93, 4);
inline constexpr std::array<BankFormat, 16> kPartBanks = {
    kHairBackMask, kHairBack, kHairFrontMask, kHairFrontA, kHairFrontB,  kEyesMask, kEyesA,       kEyesB,
    kNoseMask,     kNose,     kMouthMask,     kMouth,      kExtrasAMask, kExtrasA,  kExtrasBMask, kExtrasB,
};

// The face area the smoothing works on, bounds included.
inline constexpr int kSmoothLeft = 282, kSmoothRight = 380, kSmoothTop = 174, kSmoothBottom = 274;

// The six part layers, each mask drawn And and sprite drawn Xor, then the smoothing.
void ComposeFace(Game& game);

// Five-point smoothing of the face area in place: each pixel becomes (3c + up + left + down + right) / 7,
// rows top to bottom, each row left to right, so up and left are already smoothed when a pixel is computed.
void SmoothFaceArea(Display& display);

}  // namespace ri3
