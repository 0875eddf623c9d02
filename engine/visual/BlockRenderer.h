#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/visual/DrawList.h"

namespace engine {

/// Marks a static obstacle as drawn: a block with bevelled edges, lighter on top, of the given size in
/// the object's own units. Give it the size and centre of the object's box collider, so that what is
/// drawn is what bodies bump into. The renderer copies it once when it is enabled: moving a block
/// takes disabling and enabling it.
class BlockRenderer : public Component, public DrawListEntry<BlockRenderer> {
 public:
  glm::vec3 size{1.0f};
  glm::vec3 center{0.0f};
  glm::vec3 color{0.5f, 0.47f, 0.43f};
  glm::vec3 topColor{0.66f, 0.63f, 0.58f};
  /// How far in from each edge the bevel starts, in the object's units; at most half the thinnest side.
  float bevel = 0.8f;

  ~BlockRenderer() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
