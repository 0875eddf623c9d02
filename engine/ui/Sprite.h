#pragma once
#include <string>

#include "engine/ui/Rect.h"

namespace engine {

/// A named picture: a rectangle of an atlas texture, in texture pixels.
struct Sprite {
  std::string name;
  std::string texture;
  Rect rect;

  glm::vec2 Size() const { return rect.Size(); }
};

}  // namespace engine
