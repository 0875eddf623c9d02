#pragma once
// Bullet alone, stepping frame by frame the state the game's world stepped from (the same bodies, each
// where the game had it, at the velocity the game gave it): the floor under the game's frame cost.
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class btCollisionShape;

namespace engine {
class Collider;
class Engine;
class PhysicsWorld;
class RigidBody;
struct PhysicsSettings;
}  // namespace engine

namespace bench {

/// A copy of a game collider's shape and pose, independent of the game's objects.
struct ShapeCopy {
  std::unique_ptr<btCollisionShape> shape;
  glm::vec3 center{0.0f};
  glm::vec4 rotation{0, 0, 0, 1};  // x, y, z, w
  bool ground = false;             // an endless plane: on a flat arena it meets no body
};

struct BodyCopy {
  ShapeCopy solid;
  ShapeCopy trigger;  // shape null when the body has none
  float mass = 1.0f;
  float friction = 0.5f;
  float drag = 0.0f;
};

/// One body of the game's world as the next step takes it: where it is and the velocity it steps with.
struct BodyInFrame {
  uint32_t body;
  glm::vec3 center;
  glm::vec3 velocity;
};

/// What the game's world held frame after frame, for a bare world to hold the same.
class ArenaRecording {
 public:
  /// Starts with the arena's static colliders and the state its world would step from now.
  explicit ArenaRecording(engine::Engine& engine, int frames);
  ~ArenaRecording();
  /// Notes the state the game's world steps from next; outside the timed work (it may allocate).
  void RecordFrame(const engine::PhysicsWorld& world);

  /// Frames recorded after the start.
  int Frames() const { return static_cast<int>(frameStart_.size()) - 2; }
  /// The bodies recorded after frame f (0 is the start), in the game world's order.
  const BodyInFrame* Begin(int f) const { return entries_.data() + frameStart_[static_cast<size_t>(f)]; }
  const BodyInFrame* End(int f) const { return entries_.data() + frameStart_[static_cast<size_t>(f) + 1]; }
  const std::vector<ShapeCopy>& Statics() const { return statics_; }
  const std::vector<BodyCopy>& Bodies() const { return bodies_; }

 private:
  uint32_t IndexOf(const engine::RigidBody& body);

  std::vector<ShapeCopy> statics_;
  std::vector<BodyCopy> bodies_;
  std::vector<BodyInFrame> entries_;
  std::vector<size_t> frameStart_{0};
  std::unordered_map<const engine::RigidBody*, uint32_t> index_;
};

class BarePhysicsWorld {
 public:
  /// Valid while the recording lives.
  BarePhysicsWorld(const ArenaRecording& recording, const engine::PhysicsSettings& settings);
  ~BarePhysicsWorld();
  /// The game's step of frame f (from 1): takes the bodies recorded after frame f - 1, as they were, and
  /// steps 1/60 s.
  void Step(int frame);
  int BodyCount() const { return static_cast<int>(inWorld_.size()); }

 private:
  struct Impl;
  void Enter(uint32_t body);
  void Leave(uint32_t body);

  const ArenaRecording& recording_;
  std::unique_ptr<Impl> impl_;
  std::vector<uint32_t> inWorld_;
  std::vector<int> lastFrame_;  // per body: the last frame it was held, -1 never
};

}  // namespace bench
