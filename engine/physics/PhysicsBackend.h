#pragma once
// The engine-facing side of a physics library: what PhysicsWorld asks of Bullet or Box2D.
// Physics-internal; the game meets only PhysicsWorld, RigidBody and Collider.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Collider;
class RigidBody;
struct RaycastHit;

/// A library object a component keeps between its visits to the world; made and read by one
/// backend only (the generation says which).
struct PhysicsNative {
  explicit PhysicsNative(uint64_t generation) : generation(generation) {}
  virtual ~PhysicsNative() = default;
  uint64_t generation;
};

/// Where a shape sits in the world: its centre and turn.
struct ShapePose {
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Two colliders touching after a step, in either order.
struct TouchingPair {
  Collider* a;
  Collider* b;
};

/// What a query takes: the layers it reaches and whether triggers count.
struct QueryFilter {
  unsigned layerMask;
  bool hitTriggers;
};

class PhysicsBackend {
 public:
  PhysicsBackend();
  virtual ~PhysicsBackend() = default;
  PhysicsBackend(const PhysicsBackend&) = delete;
  PhysicsBackend& operator=(const PhysicsBackend&) = delete;

  /// Puts the body (shaped by its collider) in at pose, at rest; group and mask are layer bits.
  virtual void InsertBody(RigidBody& body, const ShapePose& pose, int group, int mask) = 0;
  virtual void ExtractBody(RigidBody& body) = 0;
  /// Puts a static solid or a trigger in at pose.
  virtual void InsertCollider(Collider& collider, const ShapePose& pose, int group, int mask) = 0;
  virtual void ExtractCollider(Collider& collider) = 0;

  /// Mass, damping, kinematic state and motion limits from the body's fields.
  virtual void ApplyMass(RigidBody& body) = 0;
  /// Jumps the body to pose, keeping its velocity but for what the world's limits forbid.
  virtual void PlaceBody(RigidBody& body, const ShapePose& pose) = 0;
  /// The centre and turn of the body's shape after the last step.
  virtual ShapePose BodyPose(const RigidBody& body) const = 0;
  virtual glm::vec3 Velocity(const RigidBody& body) const = 0;
  virtual void SetVelocity(RigidBody& body, const glm::vec3& velocity) = 0;
  /// Refits the shape of collider (a body's or a listed one) to a new world scale.
  virtual void Rescale(Collider& collider, const glm::vec3& scale) = 0;
  /// Moves a listed static or trigger; only when it has moved, unless always.
  virtual void MoveCollider(Collider& collider, const ShapePose& pose, bool always) = 0;

  virtual void Step(float dt) = 0;
  /// Every pair touching after the last step, into out (appended).
  virtual void CollectTouching(std::vector<TouchingPair>& out) const = 0;
  virtual bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                       const QueryFilter& filter) const = 0;
  /// Every collider touching the sphere, in the backend's order, appended to out.
  virtual void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                             const QueryFilter& filter) const = 0;

 protected:
  /// Whether native was made by this backend.
  bool Owns(const PhysicsNative* native) const { return native && native->generation == generation_; }
  uint64_t Generation() const { return generation_; }

 private:
  uint64_t generation_;
};

}  // namespace engine
