#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Color.h"

namespace engine {

class RectTransform;

/// Something a canvas draws in its object's rectangle; a raycast target also takes the pointer.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  /// The object's rectangle, or null when it has none (then it is neither drawn nor hit).
  RectTransform* Rect() const;
  /// Whether the pointer can land on it now: a raycast target that is enabled on an active object.
  bool IsRaycastable() const { return raycastTarget && IsActiveAndEnabled(); }
};

}  // namespace engine
