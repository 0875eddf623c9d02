/*
 * Turns a herd's size and direction into the marker's number, arrow angle and arrow colour.
 */
#include "ui/DinasourPosItem.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "ui/HerdColors.h"

DinasourPosItem::DinasourPosItem() : colorsArr(MakeHerdColors()) {}

void DinasourPosItem::SetColor(int colIndex) {
  if (colIndex < 0 || colIndex >= static_cast<int>(colorsArr.size())) return;
  if (engine::Image* arrow = dirImg.Get()) arrow->color = colorsArr[static_cast<size_t>(colIndex)];
}

void DinasourPosItem::SetData(int count, glm::vec3 direction) {
  if (engine::Text* t = countTxt.Get()) t->text = std::to_string(count);
  engine::Image* arrow = dirImg.Get();
  // A zero direction has no angle, so the arrow keeps its last rotation; the number is already
  // updated by then.
  if (!arrow || (direction.x == 0.0f && direction.y == 0.0f)) return;
  const glm::vec2 back(-direction.x, -direction.y);
  // Rotation about the screen's normal taking the up axis (0, 1) onto back.
  const float angle = std::atan2(-back.x, back.y);
  // Example: direction (1, 0) gives back (-1, 0) and atan2(1, 0), a quarter turn
  // counter-clockwise, so the arrow points left.
  arrow->transform().SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
}
