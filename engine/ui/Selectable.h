#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

/// One pointer event: screen pixels, origin lower-left.
struct PointerEvent {
  int pointerId = 0;  // a finger id, or UISystem::kMousePointerId
  glm::vec2 position{0.0f};
  glm::vec2 pressPosition{0.0f};
  glm::vec2 delta{0.0f};
};

/// A widget that reacts to the pointer. The dispatcher sends the press to the first selectable on
/// or above the graphic hit, its drags and, when released over it again, a click.
/// A selectable that is not interactable still takes the press (so it blocks what lies below) but
/// gets none of these calls.
class Selectable : public Component {
 public:
  bool interactable = true;

  bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
  /// True between a press on it and the release.
  bool IsPressed() const { return pressed_; }

  virtual void OnPointerDown(const PointerEvent& event) {}
  virtual void OnDrag(const PointerEvent& event) {}
  virtual void OnPointerClick(const PointerEvent& event) {}

 private:
  friend class UISystem;
  bool pressed_ = false;
};

}  // namespace engine
