/*
 * Loads the mission table, checks it, and answers questions about single rows, about the missions
 * of one type and about the mission behind a model. Rows are addressed by id, and the loops here
 * take the ids to be 1 to DataRow without gaps. RefreshData checks the table first and then builds
 * the index by type that GetIdListByType reads.
 */
#include "data/MissionData.h"

MissionData::MissionData() { RefreshData(); }

void MissionData::RefreshData() {
  if (InitData("MissionData") && RequireNumberedRows() && RequireIntColumns({"TargetCount", "Model"})) {
    RequireMissionTypes();
  }
  // Runs even when a check above fails, so the index never keeps ids from the table loaded before.
  ListIdsByType();
}

void MissionData::ListIdsByType() {
  idsByType_.clear();
  for (int id = 1; id <= DataRow; ++id) {
    // Ids are visited in rising order, which is what keeps each list ascending; a row whose type
    // does not parse is left out.
    if (const auto type = ParseMissionType(GetMissionType(id))) idsByType_[*type].push_back(id);
  }
}

// A mission whose type names no value would never be counted; the table is wrong, not the mission.
bool MissionData::RequireMissionTypes() {
  for (int id = 1; id <= DataRow; ++id) {
    const std::string type = GetMissionType(id);
    if (ParseMissionType(type)) continue;
    FailAtCell("MissionType", std::to_string(id), "MissionType \"" + type + "\" names no mission type");
    return false;
  }
  return true;
}

std::string MissionData::GetName(int Id) { return GetProperty("Name", Id); }

std::string MissionData::GetDesc(int Id) { return GetProperty("Desc", Id); }

std::string MissionData::GetMissionType(int Id) { return GetProperty("MissionType", Id); }

int MissionData::GetTargetCount(int Id) { return GetPropertyToInt("TargetCount", Id); }

int MissionData::GetModel(int Id) { return GetPropertyToInt("Model", Id); }

const std::vector<int>& MissionData::GetIdListByType(MissionType mType) {
  // The shared empty list lets a type without missions return a reference that outlives the call.
  // A reference to a filled list lasts only until the next RefreshData clears the map.
  static const std::vector<int> kNone;
  const auto it = idsByType_.find(mType);
  return it == idsByType_.end() ? kNone : it->second;
}

int MissionData::GetMissionIdByModelId(int modelId) {
  for (int id = 1; id <= DataRow; ++id) {
    if (GetModel(id) == modelId) return id;
  }
  // 0 can mean "none" because ids start at 1.
  return 0;
}
