#pragma once
#include <string>

#include "engine/ui/Rect.h"

namespace engine {

/// A named picture: a rectangle of an atlas texture, in texture pixels.
struct Sprite {
  std::string name;
  std::string texture;
  Rect rect;
  /// Texture pixels kept unstretched at each edge when drawn larger (nine-slicing); 0 stretches it whole.
  float border = 0.0f;

  glm::vec2 Size() const { return rect.Size(); }
};

}  // namespace engine
