#pragma once
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

/// A text label: UTF-8 text drawn in the object's rectangle.
/// Labels let the pointer through unless a file or the code makes them a raycast target.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 24;
  TextAnchor alignment = TextAnchor::UpperLeft;

  Text() { raycastTarget = false; }
};

}  // namespace engine
