/*
 * Shows a fraction by stretching the fill image along one axis and hiding it at zero.
 */
#include "ui/ProgressBarNoMask.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void ProgressBarNoMask::SetProgress(float value) {
  engine::Image* fill = changeSprite.Get();
  if (!fill) return;
  // std::clamp would let NaN through, so it is turned into 0 first.
  _value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (_value == 0.0f) {
    fill->gameObject().SetActive(false);
    return;
  }
  fill->gameObject().SetActive(true);
  auto* rect = fill->GetComponent<engine::RectTransform>();
  if (!rect) return;
  // Starts from the current size so that the other axis is kept. With minX 20 and maxX 120, 0.25
  // gives a width of 45.
  glm::vec2 size = rect->Size();
  if (changeType == ChangeType::ChangeX) {
    size.x = minX + _value * (maxX - minX);
  } else {
    size.y = minY + _value * (maxY - minY);
  }
  rect->SetSize(size);
}
