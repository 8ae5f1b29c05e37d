// The one symbol the window's shared object exports (host/window_module.hpp): the program finds the window
// host through it, and everything else in the shared object stays its own.

#include "host/sdl_window.hpp"
#include "host/window_module.hpp"

extern "C" [[gnu::visibility("default")]] const ri3::WindowModule ri3_window_module{&ri3::MakeWindowHost};
