#pragma once
// A player that plays through the touch input only: a finger goes down where a thumb would rest
// and drags toward food and away from danger, as the brain decides from what is on screen.
#include <glm/glm.hpp>

#include <cstdint>

#include "dinoherd/AutopilotBrain.h"
#include "engine/core/Random.h"

namespace engine {
class Engine;
}

namespace dinoherd {

class Autopilot {
 public:
  Autopilot(engine::Engine& engine, uint64_t seed, AutopilotStyle style = {});

  /// Feeds this frame's touch; call before each frame of a running match.
  void BeforeFrame();
  /// Lifts the finger (between matches).
  void Release();

 private:
  void Observe();
  void PressNewFinger();
  glm::vec2 DragPoint(const glm::vec3& heading) const;

  engine::Engine& engine_;
  engine::Random random_;
  AutopilotBrain brain_;
  Situation situation_;
  glm::vec3 heading_{0, 0, 1};
  glm::vec2 pressPoint_{0.0f};
  float dragRadius_ = 90.0f;
  bool fingerDown_ = false;
  int framesToDecision_ = 0;
  int framesToLift_ = 0;
  int fingerId_ = 0;
};

}  // namespace dinoherd
