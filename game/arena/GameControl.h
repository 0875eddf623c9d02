#pragma once
// The match controller: creates the player's and the rival herds at their start points, gives each
// its steering, starts and stops a match and turns every elimination into its consequences.
#include <functional>
#include <optional>
#include <vector>

#include "arena/ArenaPool.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "foundation/TransformRef.h"

namespace engine {
class GameObject;
}  // namespace engine

class DinasourGroup;
class NpcControl;

class GameControl : public engine::Component {
 public:
  /// The scene's controller, or null when there is none.
  static GameControl* Instance() { return instance.Get(); }
  /// True from StartGame until the match ends.
  bool MatchRunning() const { return matchRunning; }

  /// Its children, in order, are the start points of the slots.
  TransformRef groupPointContainer;
  /// Herds in a match, the player's included.
  int groupCount = 3;
  /// When set (by scripts), the speed of every herd of the matches prepared from then on, in place of the template's.
  std::optional<float> groupMoveSpeed;
  /// The speed the herds of the next prepared match take: the set one, else the herd template's; none
  /// when neither is there.
  std::optional<float> MoveSpeedInEffect() const;
  /// The match's herds in slot order, eliminated ones included.
  std::vector<engine::Ref<DinasourGroup>> groupList;
  std::vector<engine::Ref<NpcControl>> npcControlList;
  engine::Ref<DinasourGroup> selfGroup;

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

  /// Called in order on the main thread when a match starts; adding never replaces.
  void AddMatchStartListener(std::function<void()> listener) { matchStartListeners.push_back(std::move(listener)); }
  /// Called in order once per started match when it ends: time up, last rival or the player's herd eliminated.
  void AddMatchEndListener(std::function<void()> listener) { matchEndListeners.push_back(std::move(listener)); }

 private:
  /// The container of slot from the pool, at the world origin under this object, at its start point.
  DinasourGroup* TakeGroup(int slot);
  void SetUpPlayer(DinasourGroup& group, int skinId);
  void SetUpRival(DinasourGroup& group, int modelId);
  static void DestroySteering(engine::GameObject& container);
  void NotifyMatchEnd();
  static void CallAll(const std::vector<std::function<void()>>& listeners);

  static inline engine::Ref<GameControl> instance;

  ArenaPool pool;
  int deadCount = 0;
  bool matchRunning = false;
  std::vector<std::function<void()>> matchStartListeners;
  std::vector<std::function<void()>> matchEndListeners;
};
