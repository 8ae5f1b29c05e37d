// The one symbol the animation encoders' shared object exports (record/animation_encoders.hpp): the program
// finds the encoders through it, and everything else in the shared object stays its own.

#include "record/animation_encoders.hpp"

extern "C" [[gnu::visibility("default")]] const ri3::AnimationEncoders ri3_animation_module =
    ri3::LinkedAnimationEncoders();
