/*
 * Keeps the player profile in memory, loading it on construction and handing it to SaveRecord on
 * SaveData. Loading falls back in steps: the first text InitData gives, a second try once a bad
 * saved file is put aside, then a default record. Mission lookups turn an id into a list position
 * only after HasMissionSlot accepts it.
 */
#include "data/PlayerData.h"

#include "data/JsonField.h"

namespace {
// A template because the counts are a vector of int and the states a vector of bool. The test for
// at least 1 comes first, so the cast never sees a negative id; with 3 slots, ids 1 to 3 pass and
// 4 is logged.
template <class List>
bool HasMissionSlot(const List& list, int missionId, const char* what) {
  if (missionId >= 1 && static_cast<size_t>(missionId) <= list.size()) return true;
  engine::Log::Error(std::string("mission id ") + std::to_string(missionId) + " has no slot in " + what);
  return false;
}
}  // namespace

PlayerData::PlayerData() {
  if (LoadRecord(InitData(kFileName, true, false))) return;
  // Only text that came from the saved file is put aside; otherwise a second try would have
  // nothing new to read.
  if (LoadedFromFile()) {
    KeepAsideDataFile("is not a valid profile");
    if (LoadRecord(InitData(kFileName, IsCreateAnotherData, IsEncryptData))) return;
  }
  engine::Log::Error("profile starts empty: neither the saved file nor the template gave one");
  playerData = PlayerDataParam();
}

bool PlayerData::LoadRecord(const std::string& text) {
  if (text.empty()) return false;
  auto record = json_field::Parse<PlayerDataParam>(text, kFileName);
  if (!record) return false;
  // Replaced only after the whole text has parsed, so a failed load leaves playerData as it was.
  playerData = std::move(*record);
  return true;
}

bool PlayerData::SaveData() { return SaveRecord(playerData, json_field::Dump<PlayerDataParam>); }

// The pointer leads into skinItemList, so it must not be kept across a change to the list's size
// or a reload. With duplicate ids the first entry wins.
SkinItemInfoParam* PlayerData::GetSkinInfoById(int skinId) {
  for (auto& skin : playerData.skinInfo.skinItemList) {
    if (skin.id == skinId) return &skin;
  }
  return nullptr;
}

int PlayerData::GetMissionFinishCount(int missionId) const {
  const auto& counts = playerData.missionInfo.countList;
  if (!HasMissionSlot(counts, missionId, "countList")) return 0;
  return counts[static_cast<size_t>(missionId - 1)];
}

bool PlayerData::GetMissionFinishState(int missionId) const {
  const auto& states = playerData.missionInfo.finishStateList;
  if (!HasMissionSlot(states, missionId, "finishStateList")) return false;
  return states[static_cast<size_t>(missionId - 1)];
}

void PlayerData::SetMissionFinishState(int missionId, bool state) {
  auto& states = playerData.missionInfo.finishStateList;
  if (!HasMissionSlot(states, missionId, "finishStateList")) return;
  states[static_cast<size_t>(missionId - 1)] = state;
}
