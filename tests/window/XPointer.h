#pragma once
// The X server's own pointer, moved and pressed through XTest as a person's mouse would be; Xlib's
// macros (None, Bool, Status) clash with the engine's names, so its use stays in one file.
#include <string>

namespace test {

class XPointer {
 public:
  /// Connects to display; Ok() says whether it could, with XTest there.
  explicit XPointer(const std::string& display);
  ~XPointer();
  XPointer(const XPointer&) = delete;
  XPointer& operator=(const XPointer&) = delete;

  bool Ok() const { return display_ != nullptr; }
  /// To (x, y) in pixels of the screen, from its upper left.
  void MoveTo(int x, int y);
  /// The left button down or up.
  void Button(bool down);

 private:
  void* display_ = nullptr;
};

}  // namespace test
