#pragma once
// The wanderer spawner: during a match it places wanderers at the spawn point nearest to the
// player's leader outside 80 units, and returns those farther than 200 units to the pool.
#include <glm/glm.hpp>

#include <vector>

#include "arena/ArenaPool.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "foundation/MonoSingletonBase.h"
#include "foundation/TransformRef.h"

class WanderDiansour;

class WanderDinasourGenerator : public MonoSingletonBase<WanderDinasourGenerator> {
 public:
  /// Its children are the spawn points.
  TransformRef pointContainer;
  /// Seconds between two spawns.
  float intervalTime = 2.0f;
  /// A spawn happens only while at most this many wanderers are alive.
  int maxGenerateCount = 50;
  /// The live wanderers, in spawn order.
  std::vector<engine::Ref<WanderDiansour>> dinasourList;

  void Init() override;
  void Start() override;

  /// Starts one more spawning and one more recycling loop and sets every wanderer moving.
  void StartGenerate();
  /// Stops every loop; the wanderers stand where they are.
  void StopGenerate();
  void GenerateDinasour();
  /// Where the next wanderer appears: the world origin when no spawn point qualifies.
  glm::vec3 GetClosestPoint() const;
  /// Returns the wanderers farther than 200 units from the player's leader.
  void CheckAndRecycle();
  /// Takes a wanderer out of the arena and back into the pool.
  void Recycle(WanderDiansour* dinasour);
  engine::Routine IEGenerate();
  engine::Routine IECheckAndRecycle();

 private:
  ArenaPool pool;
  std::vector<engine::Ref<WanderDiansour>> recycleWalk_;  // reused copy of dinasourList for the recycling check
};
