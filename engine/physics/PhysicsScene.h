#pragma once
#include <glm/glm.hpp>

#include <string>

#include "engine/core/Component.h"

namespace engine {

/// A scene's physics settings: put on one object of the scene file, it configures its engine's
/// world as it wakes. Fields left out keep the world's defaults.
class PhysicsScene : public Component {
 public:
  bool flatArena = false;
  float groundHeight = 0.0f;
  /// "DynamicTree" or "SweepAndPrune" (then sized to worldMin..worldMax).
  std::string broadphase = "DynamicTree";
  glm::vec3 worldMin{-1000.0f};
  glm::vec3 worldMax{1000.0f};
  int solverIterations = 10;

  void Awake() override;
};

}  // namespace engine
