/*
 * Applies reported events to the mission counts and finish flags held in the player's profile.
 * Init sizes those two lists, and both Check methods pass UpdateMissions a function from old count
 * to new. A mission that reaches its target is flagged in the profile and its id queued in
 * finishIdList, from which GetTopFinishId takes one id per call.
 */
#include "data/MissionCheckMgr.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "data/MissionData.h"
#include "data/PlayerData.h"
#include "engine/log/Log.h"

namespace {
// Adds in 64 bits and clamps, so a count at the int maximum stays there instead of overflowing.
int SaturatingAdd(int count, int addCount) {
  const int64_t sum = int64_t{count} + addCount;
  return static_cast<int>(std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

void MissionCheckMgr::Init() {
  // The table is read now rather than at the first capture, which would stall a running match.
  MissionData::Instance();
  MissionInfoParam& info = PlayerData::Instance()->GetMissionInfo();
  if (info.countList.empty()) {
    engine::Log::Info("Init mission info");
    info.countList.assign(MissionCount, 0);
    info.finishStateList.assign(MissionCount, false);
    return;
  }
  // A profile saved with fewer slots keeps its progress and gains the missing slots.
  if (info.countList.size() < MissionCount || info.finishStateList.size() < MissionCount) {
    engine::Log::Warning("mission info had fewer than " + std::to_string(MissionCount) + " slots; extended");
    // Each list grows on its own and never shrinks: 20 saved counts keep their values and gain 12
    // zeros.
    info.countList.resize(std::max<size_t>(info.countList.size(), MissionCount), 0);
    info.finishStateList.resize(std::max<size_t>(info.finishStateList.size(), MissionCount), false);
  }
}

void MissionCheckMgr::CheckAddMission(MissionType mType, int addCount) {
  UpdateMissions(mType, [addCount](int count) { return SaturatingAdd(count, addCount); });
}

void MissionCheckMgr::CheckSetMission(MissionType mType, int Count) {
  UpdateMissions(mType, [Count](int) { return Count; });
}

template <class NewCount>
void MissionCheckMgr::UpdateMissions(MissionType mType, NewCount newCount) {
  MissionData& missions = *MissionData::Instance();
  MissionInfoParam& info = PlayerData::Instance()->GetMissionInfo();
  for (int id : missions.GetIdListByType(mType)) {
    // Id 0 would become a huge unsigned slot, so the one bound check below also catches ids under
    // 1.
    const auto slot = static_cast<size_t>(id - 1);
    if (slot >= info.countList.size() || slot >= info.finishStateList.size()) {
      engine::Log::Error("mission " + std::to_string(id) + " has no slot in the profile");
      continue;
    }
    info.countList[slot] = newCount(info.countList[slot]);
    // The flag is never cleared here, so a count that drops and climbs back to its target does not
    // queue the mission again. Counting itself goes on after the finish.
    if (!info.finishStateList[slot] && info.countList[slot] >= missions.GetTargetCount(id)) {
      info.finishStateList[slot] = true;
      AddFinishId(id);
    }
  }
}

void MissionCheckMgr::AddFinishId(int id) {
  engine::Log::Info("AddFinishId:" + std::to_string(id));
  if (std::find(finishIdList.begin(), finishIdList.end(), id) == finishIdList.end()) finishIdList.push_back(id);
}

int MissionCheckMgr::GetTopFinishId() {
  if (finishIdList.empty()) return -1;
  // Copied before the erase, which removes the element.
  const int id = finishIdList.front();
  finishIdList.erase(finishIdList.begin());
  engine::Log::Info("finishList Count " + std::to_string(finishIdList.size()));
  return id;
}
