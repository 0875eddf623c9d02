#pragma once
// Every dinosaur body: a rigid body driven toward a wanted heading and speed, with its model child
// turned toward the way it moves. Herd bodies (MemberDinasour) and wanderers derive from it.
#include <glm/glm.hpp>

#include "arena/DinasourType.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "foundation/TransformRef.h"

namespace engine {
class Collider;
class RigidBody;
}  // namespace engine

class DinasourAnimatorManager;
class MemberDinasour;

class DinasourBase : public engine::Component {
 public:
  engine::Ref<DinasourAnimatorManager> animator;
  /// The model child; its forward axis is the body's visible heading.
  TransformRef modelTran;
  bool isMove = false;
  float moveSpeed = 10.0f;
  float angleSpeed = 2.0f;
  glm::vec3 moveDirection{0.0f, 0.0f, 1.0f};
  DinasourType dinasourType = DinasourType::MemberDinasour;

  /// Takes the body's own transform and rigid body.
  virtual void Init();
  /// Driven from now on at the wanted motion, playing "Move".
  virtual void StartMove();
  /// No longer driven; plays "Stay".
  virtual void StopMove();
  /// Changes the rigid body's horizontal velocity to the applied motion and turns the model after it.
  void MoveByForce();
  /// The herd body this is; null for a wanderer.
  virtual MemberDinasour* AsMember() { return nullptr; }
  /// The body whose collider a physics query found; null for any other collider.
  static DinasourBase* OfCollider(const engine::Collider& collider);

  /// Stands behind the object's colliders in physics queries.
  void Awake() override;
  void OnDestroy() override;

  float CurSpeed() const { return curSpeed; }
  glm::vec3 CurMoveDirection() const { return curMoveDirection; }

 protected:
  float curSpeed = 0.0f;
  glm::vec3 curMoveDirection{0.0f, 0.0f, 1.0f};
  float curAngleSpeed = 0.0f;
  TransformRef selfTransform;
  engine::Ref<engine::RigidBody> rigidbody;

 private:
  glm::vec3 velocityChange{0.0f};
  glm::vec3 dir{0.0f};
};
