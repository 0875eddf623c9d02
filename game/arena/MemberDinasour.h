#pragma once
// A body of a herd, its leader or a follower: loads its model from the pool, follows the leader,
// steers round obstacles, and applies the rule by which touching herds take members from each other.
#include <glm/glm.hpp>

#include "arena/ArenaPool.h"
#include "arena/DinasourBase.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
struct Collision;
}  // namespace engine

class DinasourGroup;

class MemberDinasour : public DinasourBase {
 public:
  bool isLeader = false;
  int modelId = 1;
  /// How far behind the leader, along the herd's heading, followers aim.
  float targetOffset = 3.0f;
  engine::Ref<DinasourGroup> dinasourGroup;
  /// Set by the herd's connectivity check when the body hangs together with the leader.
  bool isTouchLeader = false;
  bool isCheckTouch = false;
  int changeFrame = 10;

  /// Prepares the body once its herd has set dinasourGroup, isLeader and modelId.
  void Init() override;
  void StartMove() override;
  MemberDinasour* AsMember() override { return this; }

  /// Takes the model of modelId from the pool and puts it under the body.
  void LoadModel(int modelId);
  /// Gives the model back to the pool.
  void UnLoadModel();
  /// Swaps the model when modelId differs from the one shown.
  void ChangeModel(int modelId);

  /// The leader goes exactly where the herd is steered.
  void UpdateLeaderMove();
  /// The follower rule: parallel to the leader when connected, else toward the follow point.
  void UpdateDinasourMove();
  /// The obstacle probe; the zero vector when no avoidance is needed.
  glm::vec3 CheckObstable();
  /// Ends obstacle avoidance after 1 second.
  engine::Routine IEDelayResetTouchObatacle();

  bool IsTouchObstacle() const { return isTouchObstacle; }

  void Update() override;
  void OnDisable() override;
  /// The rule between bodies of two herds.
  void OnCollisionEnter(const engine::Collision& collision) override;

 private:
  void StartObstacleAvoidance(const glm::vec3& direction);

  TransformRef leaderTrans;
  int changeFrameCounter = 0;
  bool isTouchObstacle = false;
  ArenaPool pool;
};
