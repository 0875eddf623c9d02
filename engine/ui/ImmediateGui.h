#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

struct GuiStyle {
  int fontSize = 14;
  Color color;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

/// One label of the frame. Its rectangle is in screen pixels measured from the top-left corner, y down.
struct GuiLabel {
  Rect rect;
  std::string text;
  GuiStyle style;
};

/// Labels drawn over everything for one frame (a frame-rate read-out and the like): code asks for
/// them each frame, the renderer draws what was asked, the next frame starts empty.
class ImmediateGui {
 public:
  /// Adds a label to this frame.
  void Label(const Rect& rect, std::string_view text, const GuiStyle& style);
  /// This frame's labels, in the order they were asked for.
  std::span<const GuiLabel> Labels() const { return {labels_.data(), count_}; }
  /// Forgets last frame's labels; their storage is kept for the next ones.
  void BeginFrame() { count_ = 0; }

 private:
  std::vector<GuiLabel> labels_;
  size_t count_ = 0;
};

}  // namespace engine
