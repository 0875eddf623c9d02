#pragma once
// The one place that changes mission progress: gameplay and screens report events by mission
// type; every mission of that type is counted, finished when it reaches its target, and queued so
// the main screen can announce each newly unlocked model once.
#include <vector>

#include "data/MissionType.h"
#include "foundation/MonoSingletonBase.h"

class MissionCheckMgr : public MonoSingletonBase<MissionCheckMgr> {
 public:
  /// Mission slots in the profile; mission id i uses slot i - 1.
  static constexpr int MissionCount = 32;

  /// Ids finished since start-up and not yet announced, oldest first, each once.
  std::vector<int> finishIdList;

  /// Gives the profile its mission slots when it has none.
  void Init() override;
  /// Adds addCount to every mission of mType and finishes those that reach their target.
  void CheckAddMission(MissionType mType, int addCount);
  /// Sets every mission of mType to Count and finishes those that reach their target.
  void CheckSetMission(MissionType mType, int Count);
  /// Queues a finished mission, once.
  void AddFinishId(int id);
  /// Takes the oldest queued id; -1 when none is queued.
  int GetTopFinishId();

 private:
  template <class NewCount>
  void UpdateMissions(MissionType mType, NewCount newCount);
};
