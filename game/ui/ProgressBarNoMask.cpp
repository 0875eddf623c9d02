#include "ui/ProgressBarNoMask.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void ProgressBarNoMask::SetProgress(float value) {
  engine::Image* fill = changeSprite.Get();
  if (!fill) return;
  const float v = std::clamp(value, 0.0f, 1.0f);
  _value = v;
  if (v == 0.0f) {
    fill->gameObject().SetActive(false);
    return;
  }
  fill->gameObject().SetActive(true);
  auto* rect = fill->gameObject().GetComponent<engine::RectTransform>();
  if (!rect) return;
  glm::vec2 size = rect->Size();
  if (changeType == ChangeType::ChangeX) {
    size.x = minX + v * (maxX - minX);
  } else {
    size.y = minY + v * (maxY - minY);
  }
  rect->SetSize(size);
}
