#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class DinasourBase;
class DinasourGroup;

/// A rival herd's steering: every intervalTime seconds it looks round its leader and heads for a
/// wanderer, chases a smaller herd, flees a larger one or turns at random.
class NpcControl : public engine::Component {
 public:
  engine::Ref<DinasourGroup> dinasourGrup;
  /// The heading last decided; always copied into the herd's.
  glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
  /// Seconds between two decisions.
  float intervalTime = 4.0f;

  /// Heads the herd world forward and has it create its bodies.
  void Init();
  void StartChangeDir();
  void StopChangeDir();
  /// The decision loop; the first decision is taken at once.
  engine::Routine IEChangeDirection();
  /// The first body the look-round lists that is a wanderer or belongs to another herd, or null.
  DinasourBase* CheckRangeDinasour();
  /// Turns the heading by a random whole angle from -180 to 179 degrees.
  void ChangeDirection();

 private:
  void Decide();
  void SetHeading(const glm::vec3& direction);

  /// Radius of the look-round, in world units.
  float checkRange = 100.0f;
};
