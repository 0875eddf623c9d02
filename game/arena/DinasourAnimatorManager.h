#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
}

/// Switches a dinosaur model between its standing ("Stay") and moving ("Move") animations.
class DinasourAnimatorManager : public engine::Component {
 public:
  void Awake() override;

  /// Finds the animator on the model's own object.
  void Init();
  void Stay();
  void Move();

 private:
  engine::Ref<engine::Animator> anim;
};
