#pragma once
#include <glm/glm.hpp>

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/TransformRef.h"

/// An edge marker of the HUD: a rival herd off screen, its size and an arrow.
class DinasourPosItem : public engine::Component {
 public:
  engine::Ref<engine::Image> dirImg;
  engine::Ref<engine::Text> countTxt;
  /// The drawn part (arrow and size), which the HUD moves into the markers' band.
  TransformRef bodyTransform;
  std::array<engine::Color, 10> colorsArr;

  DinasourPosItem();
  /// The arrow's up axis turns to -direction, from the marker back toward the screen's centre.
  void SetData(int count, glm::vec3 direction);
  /// The arrow in the colour of herd slot colIndex; a slot outside 0..9 leaves it as it is.
  void SetColor(int colIndex);
};
