/*
 * Sends fake motion and left-button events over one X connection, which the object owns until its
 * destructor. If the display cannot be opened or lacks XTest, no connection is kept and Ok() is
 * false; moving and pressing need Ok() to be true.
 */
#include "window/XPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace test {
namespace {
Display* Of(void* display) { return static_cast<Display*>(display); }
}  // namespace

XPointer::XPointer(const std::string& display) {
  Display* x = XOpenDisplay(display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (x && !XTestQueryExtension(x, &event, &error, &major, &minor)) {
    XCloseDisplay(x);
    x = nullptr;
  }
  display_ = x;
}

XPointer::~XPointer() {
  if (display_) XCloseDisplay(Of(display_));
}

void XPointer::MoveTo(int x, int y) {
  // Screen -1 means the screen the pointer is on now.
  XTestFakeMotionEvent(Of(display_), -1, x, y, CurrentTime);
  // Xlib buffers requests; without the flush the event could stay in this process while the caller
  // sleeps.
  XFlush(Of(display_));
}

void XPointer::Button(bool down) {
  XTestFakeButtonEvent(Of(display_), 1, down ? True : False, CurrentTime);
  XFlush(Of(display_));
}

}  // namespace test
