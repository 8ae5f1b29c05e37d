// The program's animation encoders: its shared object ri3plus-animation.so, loaded at the first animation.

#include "core/program_module.hpp"
#include "core/translations.hpp"
#include "record/animation_encoders.hpp"

namespace ri3 {

const AnimationEncoders& TheAnimationEncoders() {
  // Loaded once, by whichever thread asks first; a load that fails ends the run.
  static const auto* const encoders = static_cast<const AnimationEncoders*>(
      LoadProgramModule(kAnimationModuleName, kAnimationModuleEntry, RI3_PROGRAM_MODULES_FROM_PROGRAM,
                        {TrLater("cannot load the animation encoders {1}: {2}"),
                         TrLater("the animation encoders are not installed with the program: no {1} at {2}")}));
  return *encoders;
}

}  // namespace ri3
