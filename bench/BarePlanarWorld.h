#pragma once
// Box2D alone, with the footprints of a flat game arena (circles for upright capsules, rectangles
// for boxes, kinematic sensors for triggers, no ground), replaying the game's velocity changes: the
// floor under the game's frame cost on Box2D.
#include <memory>

#include "BarePhysicsWorld.h"

namespace bench {

class BarePlanarWorld final : public BareWorld {
 public:
  /// Valid while the arena the snapshot was taken from still exists.
  BarePlanarWorld(const ArenaSnapshot& snapshot, const engine::PhysicsSettings& settings);
  ~BarePlanarWorld() override;
  void Step(const glm::vec3* changes) override;
  int BodyCount() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bench
