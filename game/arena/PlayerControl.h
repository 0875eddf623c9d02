#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class DinasourGroup;

/// The player's steering on the player's herd container: turns the drag direction into the herd's
/// heading, smoothly, along the shorter arc.
class PlayerControl : public engine::Component {
 public:
  /// Turning rate factor: the share of the remaining angle closed per second.
  static constexpr float angleSpeed = 6.0f;

  /// The player's steering, or null before the first match is prepared.
  static PlayerControl* Instance() { return instance.Get(); }

  engine::Ref<DinasourGroup> dinasourGrup;
  /// The herd's current heading: unit length, horizontal.
  glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
  /// Whether the ad bonus has been granted for the prepared match.
  bool isAddAdCount = false;

  /// Heads the herd world forward and has it create its bodies.
  void Init();
  /// The per-frame step.
  void UpdateDirection();
  /// The turn of +10 degrees about world up (+z toward +x) and its opposite, as Init filled them.
  const glm::quat& Rotate() const { return rotate; }
  const glm::quat& RRotate() const { return rRotate; }

  void Update() override;

 private:
  static inline engine::Ref<PlayerControl> instance;

  glm::vec3 targetDir{0.0f, 0.0f, 1.0f};
  /// Turns of +10 and -10 degrees about world up, filled by Init; kept for the turns the herd may take.
  glm::quat rotate{1.0f, 0.0f, 0.0f, 0.0f};
  glm::quat rRotate{1.0f, 0.0f, 0.0f, 0.0f};
};
