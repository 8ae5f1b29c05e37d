// The animations' encoders linked in: everywhere but in the program, which links
// record/animation_encoders_loaded.cpp instead, so that this file, and the libraries it would bring, stay out
// of it.

#include "record/animation_encoders.hpp"

namespace ri3 {

const AnimationEncoders& TheAnimationEncoders() {
  return LinkedAnimationEncoders();
}

}  // namespace ri3
