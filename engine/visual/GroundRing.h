#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/visual/DrawList.h"

namespace engine {

/// A ring painted flat on the ground under the object, scaled with it: marks one body among many.
class GroundRing : public Component, public DrawListEntry<GroundRing> {
 public:
  /// Outer radius in the object's units.
  float radius = 2.0f;
  glm::vec3 color{1.0f, 0.9f, 0.35f};

  ~GroundRing() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
