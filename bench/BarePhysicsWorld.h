#pragma once
// Bullet alone, with the bodies and shapes of a game arena and the same per-step velocity changes:
// the floor under the game's frame cost.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace engine {
class Engine;
}

namespace bench {

struct BodySpec {
  glm::vec3 position{0.0f};
  float radius = 0.5f;
  float mass = 1.0f;
  glm::vec3 heading{0, 0, 1};
  float speed = 10.0f;
  float triggerRadius = 0.0f;  // 0: no trigger
};

struct StaticSpec {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 halfExtents{0.5f};
  bool plane = false;  // an endless floor facing up through position
};

struct ArenaSnapshot {
  std::vector<BodySpec> bodies;
  std::vector<StaticSpec> statics;
};

/// What takes part in the arena's physics right now.
ArenaSnapshot TakeSnapshot(engine::Engine& engine);

class BarePhysicsWorld {
 public:
  explicit BarePhysicsWorld(const ArenaSnapshot& snapshot);
  ~BarePhysicsWorld();
  /// One 1/60 s step with every body steered toward its heading at its speed.
  void Step();
  int BodyCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
