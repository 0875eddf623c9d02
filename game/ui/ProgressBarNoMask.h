#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

enum class ChangeType : int32_t { ChangeX = 0, ChangeY = 1 };

/// A bar showing a fraction by resizing its fill image: empty only at exactly 0, at least the minimum
/// size for any positive value. ChangeY resizes the height the same way between minY and maxY.
class ProgressBarNoMask : public engine::Component {
 public:
  engine::Ref<engine::Image> changeSprite;
  ChangeType changeType = ChangeType::ChangeX;
  float minX = 0.0f;
  float maxX = 100.0f;
  float minY = 0.0f;
  float maxY = 100.0f;

  /// Clamps value to 0..1 and resizes the fill; nothing without a fill image.
  void SetProgress(float value);
  float Value() const { return _value; }
  void SetValue(float value) { SetProgress(value); }

 private:
  float _value = 0.0f;
};
