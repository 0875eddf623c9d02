#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ComponentRegistry;
class RectTransform;

/// A horizontal slider from 0 (left) to 1 (right). Pressing or dragging on it sets the value from
/// the pointer's place in its rectangle; each change calls the subscribers with the slider itself.
class Slider : public Selectable {
 public:
  UIEvent<Slider&> onValueChanged;
  /// Stretched from the left edge to the value, and placed at the value, when set.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;

  /// Brings a value from a file into 0..1 and places the fill and handle.
  void Awake() override;

  float Value() const { return value_; }
  /// Clamps to 0..1 and notifies when the value changes; a value that is not a number is refused with a log line.
  void SetValue(float value);
  /// As SetValue, without calling the subscribers.
  void SetValueWithoutNotify(float value);

  void OnPointerDown(const PointerEvent& event) override { SetValue(ValueAt(event.position)); }
  void OnDrag(const PointerEvent& event) override { SetValue(ValueAt(event.position)); }

 private:
  friend void RegisterUIComponents(ComponentRegistry& registry);

  /// The value under a screen pixel; the current value when the slider has no width.
  float ValueAt(glm::vec2 pixels) const;
  bool Store(float value);
  void UpdateVisuals();

  float value_ = 0.0f;
};

}  // namespace engine
