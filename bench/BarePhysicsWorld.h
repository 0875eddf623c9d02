#pragma once
// Bullet alone, with the bodies and shapes of a game arena, replaying the velocity changes the game
// applied step by step: the floor under the game's frame cost.
#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace engine {
class Collider;
class Engine;
class RigidBody;
struct PhysicsSettings;
}  // namespace engine

namespace bench {

struct BodySpec {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float mass = 1.0f;
  float friction = 0.5f;
  float drag = 0.0f;
  // The solid shape and the optional trigger, as the game's colliders give them.
  const engine::Collider* solid = nullptr;
  const engine::Collider* trigger = nullptr;
};

struct ArenaSnapshot {
  std::vector<BodySpec> bodies;
  std::vector<const engine::Collider*> staticColliders;
  std::vector<engine::RigidBody*> sources;  // the game's bodies, in the order of bodies
};

/// What takes part in the arena's physics right now.
ArenaSnapshot TakeSnapshot(engine::Engine& engine);

class BarePhysicsWorld {
 public:
  /// Valid while the arena the snapshot was taken from still exists (shapes are copied from it).
  BarePhysicsWorld(const ArenaSnapshot& snapshot, const engine::PhysicsSettings& settings);
  ~BarePhysicsWorld();
  /// One 1/60 s step after giving body i the velocity change changes[i].
  void Step(const glm::vec3* changes);
  int BodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
