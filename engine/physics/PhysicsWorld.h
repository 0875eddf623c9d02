#pragma once
// Rigid-body physics over Bullet: bodies, static and trigger colliders, contact-begin callbacks,
// ray casts and sphere overlap queries. Stepped at the engine's fixed 1/60 s.
// Depends on: core, Bullet.
#include <glm/glm.hpp>

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Stage.h"

class btCollisionObject;

namespace engine {

class Collider;
class RigidBody;

struct RaycastHit {
  Collider* collider = nullptr;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
};

/// What a sphere query does with the colliders it meets.
class OverlapVisitor {
 public:
  virtual ~OverlapVisitor() = default;
  /// Whether to pass a collider by before its shape is measured: a cheap check of what is known already.
  virtual bool Skip(Collider& collider) { return false; }
  /// A collider touching the sphere; false ends the query.
  virtual bool Visit(Collider& collider) = 0;
  /// For a visitor to whom a second visit of a collider changes nothing: a tag from NewVisitTag. What
  /// it visits is tagged, and queries with the same tag pass tagged colliders by unread (where the world
  /// keeps a grid; elsewhere Skip decides).
  uint32_t visitTag = 0;
};

enum class Broadphase {
  DynamicTree,    // bounding-volume tree; no bounds to know
  SweepAndPrune,  // sorted axis lists within worldMin..worldMax; objects outside are clamped to the edge
};

struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  /// Whether rays and overlap queries report trigger colliders.
  bool queriesHitTriggers = false;
  /// Constraint solver passes per step; herds of touching bodies need few to stay apart.
  int solverIterations = 10;
  /// Bodies keep to the ground: no vertical motion, no turning but about the vertical, no gravity,
  /// each placed at its rest height on groundHeight when it enters or is moved; the ground plane
  /// answers rays and overlaps but meets no body.
  bool flatArena = false;
  float groundHeight = 0.0f;
  Broadphase broadphase = Broadphase::DynamicTree;
  glm::vec3 worldMin{-1000.0f};
  glm::vec3 worldMax{1000.0f};
};

class PhysicsWorld final : public FixedStepHandler {
 public:
  explicit PhysicsWorld(PhysicsSettings settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Applies new settings; objects already in the world stay in it.
  void Configure(const PhysicsSettings& settings);

  void FixedStep(float dt) override;
  void DispatchEvents() override;

  /// The closest solid collider the ray meets within maxDistance on the layers of mask.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
               unsigned layerMask = Layers::kDefaultRaycastMask) const;
  /// Every collider touching the sphere, in the broadphase's order, into out (cleared first; given
  /// room for every object in the world).
  void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                     unsigned layerMask = Layers::kDefaultRaycastMask) const;
  /// Hands visitor every collider touching the sphere, in the same order as OverlapSphere, until it says
  /// stop. Shapes are measured where the last step left them (or where they entered since).
  void ForEachOverlap(const glm::vec3& center, float radius, OverlapVisitor& visitor,
                      unsigned layerMask = Layers::kDefaultRaycastMask) const;
  /// The same with visit(Collider&) returning false to stop.
  template <class F>
  requires(!std::derived_from<std::remove_cvref_t<F>, OverlapVisitor>) void ForEachOverlap(
      const glm::vec3& center, float radius, F&& visit, unsigned layerMask = Layers::kDefaultRaycastMask) const {
    struct Adapter : OverlapVisitor {
      explicit Adapter(std::remove_reference_t<F>& f) : f(f) {}
      bool Visit(Collider& c) override { return static_cast<bool>(f(c)); }
      std::remove_reference_t<F>& f;
    } adapter(visit);
    ForEachOverlap(center, radius, adapter, layerMask);
  }

  /// A tag no collider carries yet, for OverlapVisitor::visitTag.
  uint32_t NewVisitTag();

  const glm::vec3& Gravity() const { return settings_.gravity; }
  const PhysicsSettings& Settings() const { return settings_; }
  int BodyCount() const { return static_cast<int>(bodies_.size()); }
  /// The bodies taking part in physics, in the world's order.
  const std::vector<RigidBody*>& Bodies() const { return bodies_; }
  /// Bodies and colliders switched off but kept in Bullet's world for a cheap return.
  int ParkedCount() const { return static_cast<int>(parkedBodies_.size() + parkedColliders_.size()); }

  // Registration by the components. A switched-off body or collider is parked: it stays in Bullet's
  // world, meeting nothing and skipped by the solver, so that switching it off and on again costs the
  // same in a full world as in an empty one; removal is for good (the component goes). One switched
  // off before any step since it entered afresh was never in play: it leaves Bullet's world instead.
  void AddBody(RigidBody& body);
  void ParkBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void AddCollider(Collider& collider);
  void ParkCollider(Collider& collider);
  void RemoveCollider(Collider& collider);

 private:
  struct Impl;
  void TakeAllOut();
  void UnparkBody(RigidBody& body);
  void UnparkCollider(Collider& collider);
  /// Takes a Bullet object out of play where it stands.
  void Park(btCollisionObject& object);
  /// Puts a parked Bullet object back in play and pairs it with what its bounds overlap.
  void Unpark(btCollisionObject& object, int group, int mask, int activation);
  /// Drops the broadphase pairs of everything parked since the last step, in one pass.
  void DropParkedPairs();
  /// Puts the body's Bullet object where its object is (on the ground, on a flat arena).
  void PlaceForPlay(RigidBody& body);
  int MaskOf(const Collider& collider) const;
  void SyncBeforeStep();
  void SyncAfterStep();
  void CollectBegunContacts();
  void SyncCollider(Collider& collider, bool always);
  template <class T>
  static void SwapRemove(std::vector<T*>& list, T& item) {
    const int index = item.worldIndex_;
    if (index < 0) return;
    T* last = list.back();
    list[static_cast<size_t>(index)] = last;
    last->worldIndex_ = index;
    list.pop_back();
    item.worldIndex_ = -1;
  }
  int GroupOf(int layer) const { return static_cast<int>(1u << layer); }
  // Every layer meets every other; rays and overlaps choose theirs by mask.
  static constexpr int kEveryLayer = -1;

  std::unique_ptr<Impl> impl_;
  PhysicsSettings settings_;
  std::vector<RigidBody*> bodies_;
  std::vector<Collider*> statics_;
  std::vector<Collider*> triggers_;
  std::vector<RigidBody*> parkedBodies_;
  std::vector<Collider*> parkedColliders_;
  uint64_t steps_ = 0;  // fixed steps taken
  bool parkedSinceStep_ = false;
  std::vector<uint64_t> touching_;     // pairs of collider ids touching after the last step
  std::vector<uint64_t> nowTouching_;  // reused scratch
  // Contacts that began in the last step; checked references, as handlers may destroy either side.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> begun_;
  uint32_t nextPhysicsId_ = 1;  // never reused within this world
  uint32_t lastVisitTag_ = 0;
};

class Engine;
class Component;

/// The physics world of the engine that component lives in.
PhysicsWorld& Physics(const Component& component);

}  // namespace engine
