/*
 * Keeps a value within 0..1 and places the fill and handle by it through their anchors. Pointer
 * calls turn a pixel into a value and go through SetValue, which stores it, moves the visuals and
 * only then notifies, so subscribers see the finished state.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool Slider::Store(float value) {
  // Tested before the clamp, which would let a NaN through.
  if (!std::isfinite(value)) {
    Log::Warning("slider " + gameObject().name + ": value " + std::to_string(value) + " refused");
    return false;
  }
  const float clamped = std::clamp(value, 0.0f, 1.0f);
  if (clamped == value_) return false;
  value_ = clamped;
  UpdateVisuals();
  return true;
}

void Slider::Awake() {
  value_ = std::isfinite(value_) ? std::clamp(value_, 0.0f, 1.0f) : 0.0f;
  UpdateVisuals();
}

void Slider::SetValue(float value) {
  if (Store(value)) onValueChanged.Invoke(*this);
}

void Slider::SetValueWithoutNotify(float value) { Store(value); }

float Slider::ValueAt(glm::vec2 pixels) const {
  const RectTransform* rect = GetComponent<RectTransform>();
  if (!rect) return value_;
  const Rect area = rect->ScreenRect();
  const float width = area.Size().x;
  if (width <= 0.0f) return value_;
  // A drag past either end stops there; with the area from 100 to 300, pixel 150 gives 0.25.
  return std::clamp((pixels.x - area.min.x) / width, 0.0f, 1.0f);
}

void Slider::UpdateVisuals() {
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = value_;
    fill->Sync();
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin.x = handle->anchorMax.x = value_;
    handle->Sync();
  }
}

}  // namespace engine
