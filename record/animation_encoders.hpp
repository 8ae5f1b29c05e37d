#pragma once
// The animations' encoders, made with giflib and libwebp, reached through one table, so that the program can
// keep them in a shared object of its own, ri3plus-animation.so, loaded only when a run makes an animation:
// most runs make none, and loading those libraries at every start was a twentieth of a headless run.

#include <memory>

#include "record/animation.hpp"

namespace ri3 {

struct AnimationEncoders {
  std::unique_ptr<AnimationEncoder> (*makeGifEncoder)();
  std::unique_ptr<AnimationEncoder> (*makeWebpEncoder)();
};

// The encoders themselves, with the libraries linked in (record/animation_encoders_linked.cpp).
const AnimationEncoders& LinkedAnimationEncoders();

// The encoders the animations are made with. Wherever the recordings are linked, these are
// LinkedAnimationEncoders (record/animation_encoders_default.cpp); the program links
// record/animation_encoders_loaded.cpp in its place, which loads ri3plus-animation.so at the first call (a
// shared object that cannot be loaded ends the run, with why).
const AnimationEncoders& TheAnimationEncoders();

// What ri3plus-animation.so exports, under kAnimationModuleEntry: its LinkedAnimationEncoders, its only
// symbol.
inline constexpr char kAnimationModuleEntry[] = "ri3_animation_module";
inline constexpr char kAnimationModuleName[] = "ri3plus-animation.so";

}  // namespace ri3
