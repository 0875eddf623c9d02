#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

/// An edge marker of the HUD: a rival herd off screen, its size and an arrow.
class DinasourPosItem : public engine::Component {
 public:
  engine::Ref<engine::Image> dirImg;
  engine::Ref<engine::Text> countTxt;

  /// The arrow's up axis turns to -direction, from the marker back toward the screen's centre.
  void SetData(int count, glm::vec3 direction);
};
