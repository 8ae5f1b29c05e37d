// Asks an X window to close the way a window manager does: a WM_DELETE_WINDOW message. With --kill, destroys
// it from outside the way xkill does: its client's connection is closed by the server.
//   xclose [--kill] WINDOW-ID

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  const bool kill = argc == 3 && std::string_view(argv[1]) == "--kill";
  if (argc != 2 && !kill) {
    std::fputs("usage: xclose [--kill] WINDOW-ID\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("xclose: cannot open the display\n", stderr);
    return 1;
  }
  const Window window = std::strtoul(argv[argc - 1], nullptr, 0);
  if (kill) {
    XKillClient(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
