#pragma once
// The physics world over Box2D, for a flat arena seen from above: each shape is its footprint on
// the ground (upright capsules and spheres as circles, boxes as rectangles), triggers are sensors,
// planes stay out of the library and answer rays and overlaps here. Physics-internal.
#include <memory>
#include <vector>

#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Box2DBackend final : public PhysicsBackend {
 public:
  /// settings.flatArena is taken as set: Box2D knows no height.
  explicit Box2DBackend(const PhysicsSettings& settings);
  ~Box2DBackend() override;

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

  /// What a component keeps of Box2D; named here for the query callbacks.
  struct Footprint;

 private:
  struct World;
  /// The native of a component, made by this backend (null if it was not).
  Footprint* FootprintOf(const std::unique_ptr<PhysicsNative>& native) const;
  Footprint& MakeFootprint(std::unique_ptr<PhysicsNative>& native, Collider& collider);
  void Place(Footprint& footprint, const ShapePose& pose);
  void Fit(Footprint& footprint, const glm::vec3& scale);

  PhysicsSettings settings_;
  std::unique_ptr<World> world_;
  std::vector<Collider*> planes_;  // ground planes: queries only
};

}  // namespace engine
