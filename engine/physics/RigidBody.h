#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

class btRigidBody;
struct btDefaultMotionState;

namespace engine {

class Collider;
class PhysicsWorld;

/// A dynamic body driven by the physics world; its shape is the first solid collider of its object.
class RigidBody : public Component {
 public:
  float mass = 1.0f;
  bool useGravity = true;
  bool freezeRotation = true;
  bool isKinematic = false;
  float drag = 0.0f;
  float friction = 0.5f;

  RigidBody();
  ~RigidBody() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& velocity);
  /// Changes the velocity at the next physics step by change, whatever the mass.
  void AddVelocityChange(const glm::vec3& change) { pendingVelocityChange_ += change; }
  /// The velocity changes added since the last physics step, which the next one applies.
  glm::vec3 PendingVelocityChange() const { return pendingVelocityChange_; }
  /// The velocity change the last physics step applied.
  glm::vec3 LastVelocityChange() const { return appliedVelocityChange_; }
  void SetMass(float newMass);
  /// The solid collider shaping the body; null once that collider is destroyed.
  Collider* ShapeCollider() const { return collider_; }
  /// Whether the body takes part in physics: enabled and in its world (a switched-off body is parked).
  bool InWorld() const { return worldIndex_ >= 0 && !parked_; }

 private:
  friend class PhysicsWorld;
  friend class Collider;
  void Build();
  void ApplyMass();
  /// Leaves the world and gives up the shape: the collider is going, or the body is.
  void ReleaseShape();

  std::unique_ptr<btRigidBody> body_;
  Collider* collider_ = nullptr;   // cleared by the collider's destruction (Collider::LeaveWorld)
  PhysicsWorld* world_ = nullptr;  // the world listing it, while it is listed
  glm::vec3 pendingVelocityChange_{0.0f};
  glm::vec3 appliedVelocityChange_{0.0f};
  glm::vec3 lastPosition_{0.0f};         // where the last step put the object
  int worldIndex_ = -1;                  // place in the world's list of bodies in play, or of parked ones
  bool parked_ = false;                  // kept in Bullet's world, out of play (switched off)
  uint64_t enteredAtStep_ = UINT64_MAX;  // the world's step count when it last entered afresh
};

}  // namespace engine
