#pragma once
// The match controller: creates the player's and the rival herds at their start points, gives each
// its steering, starts and stops a match and turns every elimination into its consequences.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class ObjectPool;
class Transform;
}  // namespace engine

class DinasourGroup;
class NpcControl;

class GameControl : public engine::Component {
 public:
  /// The scene's controller, or null when there is none.
  static GameControl* Instance() { return instance.Get(); }

  /// Its children, in order, are the start points of the slots.
  engine::Transform* groupPointContainer = nullptr;
  /// Herds in a match, the player's included.
  int groupCount = 3;
  /// The match's herds in slot order, eliminated ones included.
  std::vector<DinasourGroup*> groupList;
  std::vector<NpcControl*> npcControlList;
  DinasourGroup* selfGroup = nullptr;

  void Awake() override;
  void Start() override;

  /// One-time set-up: the pool and the touch input.
  void Init();
  /// Prepares a match: herds at their start points, steering attached, camera on the player.
  void ResetGame();
  void StartGame();
  /// Freezes the match.
  void StopGame();
  /// A herd was eliminated by the herd of killerId.
  void ReportEnd(int beKillGroupId, int killerId);
  /// Clears the finished match and prepares the next.
  void GameEndReset();
  /// Returns every herd of the match to the pool.
  void RecycleGruop();
  /// The herd carrying id, searched from the first; null when none does.
  DinasourGroup* GetGroupByGroupId(int id) const;

  int DeadCount() const { return deadCount; }

 private:
  /// The container of slot from the pool, at the world origin under this object, at its start point.
  DinasourGroup* TakeGroup(int slot);
  void SetUpPlayer(DinasourGroup& group, int skinId);
  void SetUpRival(DinasourGroup& group, int modelId);
  static void DestroySteering(engine::GameObject& container);

  static inline engine::Ref<GameControl> instance;

  engine::ObjectPool* pool = nullptr;
  int deadCount = 0;
};
