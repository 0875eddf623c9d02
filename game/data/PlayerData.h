#pragma once
// The player profile: nickname, score, best herd size, skins and mission progress, saved in "PlayerData".
// Other services change playerData in place; it reaches the disk only through SaveData.
#include <optional>
#include <string>

#include "data/IJsonData.h"
#include "data/PlayerDataParam.h"

class PlayerData : public IJsonData<PlayerData> {
 public:
  PlayerData();

  PlayerDataParam playerData;

  using IJsonData<PlayerData>::SaveData;
  /// Queues a copy of playerData, made into JSON and written off the frame; false only when it could not be
  /// encrypted.
  bool SaveData();

  PlayerInfoParam& GetPlayerInfo() { return playerData.playerInfo; }
  MissionInfoParam& GetMissionInfo() { return playerData.missionInfo; }

  const std::optional<std::string>& NickName() const { return playerData.playerInfo.nickName; }
  void SetNickName(std::optional<std::string> nickName) { playerData.playerInfo.nickName = std::move(nickName); }
  int Score() const { return playerData.playerInfo.score; }
  void SetScore(int score) { playerData.playerInfo.score = score; }
  int HightCount() const { return playerData.playerInfo.higtestCount; }
  void SetHightCount(int count) { playerData.playerInfo.higtestCount = count; }
  int CurUseSkinId() const { return playerData.skinInfo.curUseSkinId; }
  void SetCurUseSkinId(int skinId) { playerData.skinInfo.curUseSkinId = skinId; }

  /// The saved record of the skin, changed in place by its users; null when the list has none.
  SkinItemInfoParam* GetSkinInfoById(int skinId);
  /// Progress of the mission (ids start at 1); 0 with an error line for an id beyond the lists.
  int GetMissionFinishCount(int missionId) const;
  /// false with an error line for an id beyond the lists.
  bool GetMissionFinishState(int missionId) const;
  /// An id beyond the lists changes nothing (error line).
  void SetMissionFinishState(int missionId, bool state);

  /// The save file's name in the data folder.
  static constexpr const char* kFileName = "PlayerData";

 private:
  bool LoadRecord(const std::string& text);
};
