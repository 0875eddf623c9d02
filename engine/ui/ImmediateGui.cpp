/*
 * Records labels for drawing, overwriting entries from count_ onward and adding one only when none
 * is left.
 */
#include "engine/ui/ImmediateGui.h"

namespace engine {

void ImmediateGui::Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
  if (count_ == labels_.size()) labels_.emplace_back();
  GuiLabel& label = labels_[count_++];
  label.rect = rect;
  label.text.assign(text);
  label.style = style;
}

}  // namespace engine
