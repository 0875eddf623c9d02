#pragma once
// A headless arena at a chosen load: every herd filled to a body count, all moving, wanderers out.
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace bench {

struct ArenaLoadOptions {
  int herds = 10;
  int bodiesPerHerd = 101;  // MaxMemberCount + 1 at full load
  int wanderers = 51;
  uint64_t seed = 7;
  /// Whether rival herds far from the player's are hidden, as in a match; a fixed load keeps them all.
  bool hideFarHerds = true;
  std::function<void(engine::PhysicsSettings&)> physics;  // changes to the scene's own settings
};

class ArenaLoad {
 public:
  explicit ArenaLoad(const ArenaLoadOptions& options);
  ~ArenaLoad();

  engine::Engine& engine() { return *engine_; }
  /// Spawns wanderers until count are alive (herds swallow them as they go).
  void TopUpWanderers(int count);
  int WandererCount() const;
  /// Bodies that take part in physics right now.
  int ActiveBodies();
  /// Herd headings, one per herd, for a bare world that mirrors the arena.
  std::vector<glm::vec3> HerdHeadings() const;

 private:
  void GatherHerds();
  void FillHerds(int bodiesPerHerd);

  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace bench
