#pragma once
#include "arena/DinasourBase.h"
#include "engine/core/Routine.h"

namespace engine {
class Collider;
}

/// A wandering dinosaur: belongs to no herd, roams at random, turns away from what lies ahead and
/// joins the herd of any herd body that touches it.
class WanderDiansour : public DinasourBase {
 public:
  /// Frames between two obstacle checks, minus one.
  int checkHitFrame = 60;
  /// Seconds between two random turns.
  int changeAngleSecond = 3;

  void Init() override;
  /// Moves and starts one more turning routine.
  void StartMove() override;
  /// Stops every turning routine.
  void StopMove() override;
  /// Turns the heading by a random whole angle from -90 to 89 degrees.
  void ChangeDirection();
  engine::Routine IEChangeAngle();
  /// Turns at random when the short ray ahead meets anything.
  void CheckObstacleAndChangeDir();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  int curCheckHitCount = 0;
};
