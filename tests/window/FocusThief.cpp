/*
 * Connects to the display as a client of its own, notes who holds the keyboard focus, then moves
 * the focus to PointerRoot in either case and reports whether a real window lost it.
 */
#include "window/FocusThief.h"

#include <X11/Xlib.h>

namespace test {

bool TakeFocusAway(const std::string& display, std::string& problem) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) {
    problem = "cannot open " + display;
    return false;
  }
  Window focused = None;
  int revert = 0;
  XGetInputFocus(x, &focused, &revert);
  const bool windowHadFocus = focused != None && focused != PointerRoot && focused != DefaultRootWindow(x);
  if (!windowHadFocus) problem = "no window had the focus to lose";
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  // Waits until the server has handled the request, so the focus has moved before the caller goes
  // on.
  XSync(x, False);
  XCloseDisplay(x);
  return windowHadFocus;
}

}  // namespace test
