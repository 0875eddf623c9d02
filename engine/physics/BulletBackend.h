#pragma once
// The physics world over Bullet: bodies in space, or held to the ground on a flat arena.
// Physics-internal.
#include <memory>

#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"

class btCollisionShape;

namespace engine {

struct ShapeSpec;

namespace detail {
/// A Bullet shape of spec's kind and size, unscaled.
std::unique_ptr<btCollisionShape> MakeBulletShape(const ShapeSpec& spec);
}  // namespace detail

class BulletBackend final : public PhysicsBackend {
 public:
  explicit BulletBackend(const PhysicsSettings& settings);
  ~BulletBackend() override;

  void InsertBody(RigidBody& body, const ShapePose& pose, int group, int mask) override;
  void ExtractBody(RigidBody& body) override;
  void InsertCollider(Collider& collider, const ShapePose& pose, int group, int mask) override;
  void ExtractCollider(Collider& collider) override;
  void ApplyMass(RigidBody& body) override;
  void PlaceBody(RigidBody& body, const ShapePose& pose) override;
  ShapePose BodyPose(const RigidBody& body) const override;
  glm::vec3 Velocity(const RigidBody& body) const override;
  void SetVelocity(RigidBody& body, const glm::vec3& velocity) override;
  void Rescale(Collider& collider, const glm::vec3& scale) override;
  void MoveCollider(Collider& collider, const ShapePose& pose, bool always) override;
  void Step(float dt) override;
  void CollectTouching(std::vector<TouchingPair>& out) const override;
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               const QueryFilter& filter) const override;
  void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                     const QueryFilter& filter) const override;

 private:
  struct World;
  struct Shape;
  struct Body;
  /// The collider's shape, made by this backend and scaled to its object.
  Shape& ShapeOf(Collider& collider);
  Body* BodyOf(const RigidBody& body) const;

  PhysicsSettings settings_;
  std::unique_ptr<World> world_;
};

}  // namespace engine
