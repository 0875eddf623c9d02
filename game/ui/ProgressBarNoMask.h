#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

enum class ChangeType : int32_t {
  ChangeX = 0,
  ChangeY = 1,
};

/// A bar that shows a fraction by resizing its fill image, without a mask.
class ProgressBarNoMask : public engine::Component {
 public:
  engine::Ref<engine::Image> changeSprite;
  ChangeType changeType = ChangeType::ChangeX;
  /// Fill width (height in ChangeY) just above 0 and at 1.
  float minX = 0.0f;
  float maxX = 100.0f;
  float minY = 0.0f;
  float maxY = 100.0f;
  float _value = 0.0f;

  float Value() const { return _value; }
  void SetValue(float value) { SetProgress(value); }
  /// Clamps to 0..1; exactly 0 hides the fill, any positive value shows at least the minimum.
  void SetProgress(float value);
};
