#pragma once
#include <map>
#include <string>
#include <vector>

#include "data/ICSVData.h"
#include "data/MissionType.h"

/// The missions: what each counts, its goal and the model it unlocks.
class MissionData : public ICSVData<MissionData> {
 public:
  MissionData();
  /// Loads the table text again, replacing the current rows.
  void RefreshData();

  std::string GetName(int Id);
  std::string GetDesc(int Id);
  std::string GetMissionType(int Id);
  int GetTargetCount(int Id);
  int GetModel(int Id);

  /// The ids, ascending, of the missions of mType; kept from the last load, since every capture asks.
  const std::vector<int>& GetIdListByType(MissionType mType);
  /// The first mission that unlocks modelId, or 0.
  int GetMissionIdByModelId(int modelId);

 private:
  bool RequireMissionTypes();
  void ListIdsByType();

  std::map<MissionType, std::vector<int>> idsByType_;
};
