#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class Canvas;
class ImmediateGui;
class Transform;
struct Screen;

/// A hash of everything the UI renderer reads to lay out its quads: the screen, the root canvases in
/// order, each active object's place, rectangle and pressed state, its images' colour and sprite, its
/// labels' text, size, colour and alignment, and the frame's immediate labels. Equal from one frame
/// to the next, the quads would come out the same, so last frame's can be drawn again. It reads no
/// layout and does no transform sums, so it costs a fraction of building the quads.
class UiFingerprint {
 public:
  uint64_t Of(const Screen& screen, const std::vector<Canvas*>& canvases, const ImmediateGui& gui, int glyphGeneration);

 private:
  void Node(const Transform& node);
  void Mix(const void* bytes, size_t size);
  template <class T>
  void Mix(const T& value) {
    Mix(&value, sizeof value);  // NOLINT(bugprone-sizeof-expression): a pointer's value is its object's identity
  }
  void Mix(std::string_view text);

  uint64_t hash_ = 0;
};

}  // namespace engine
