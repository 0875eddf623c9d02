#pragma once
// The saved records of the player profile; JSON keys are the field names, in field order.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class SkinItemState : int32_t {
  UnLock = 0,  // owned
  Try = 1,     // on trial after a video
  Lock = 2,
};
/// Whether a saved number names a state.
inline bool IsKnownValue(SkinItemState state) { return state >= SkinItemState::UnLock && state <= SkinItemState::Lock; }

struct PlayerInfoParam {
  int playerLevel = 1;  // carried in the file; the level shown is computed from score
  int score = 0;
  std::optional<std::string> nickName;
  int higtestCount = 0;
};

struct SkinItemInfoParam {
  int id = 0;  // model id
  SkinItemState state = SkinItemState::UnLock;
  int tryCount = 0;  // matches left on trial
};

struct SkinInfoParam {
  int curUseSkinId = 0;
  std::vector<SkinItemInfoParam> skinItemList;
};

/// Progress of mission id i at position i - 1 of both lists.
struct MissionInfoParam {
  std::vector<int> countList;
  std::vector<bool> finishStateList;
};

struct PlayerDataParam {
  PlayerInfoParam playerInfo;
  SkinInfoParam skinInfo;
  MissionInfoParam missionInfo;
};

void to_json(nlohmann::ordered_json& json, const PlayerInfoParam& record);
void to_json(nlohmann::ordered_json& json, const SkinItemInfoParam& record);
void to_json(nlohmann::ordered_json& json, const SkinInfoParam& record);
void to_json(nlohmann::ordered_json& json, const MissionInfoParam& record);
void to_json(nlohmann::ordered_json& json, const PlayerDataParam& record);

void from_json(const nlohmann::json& json, PlayerInfoParam& record);
void from_json(const nlohmann::json& json, SkinItemInfoParam& record);
void from_json(const nlohmann::json& json, SkinInfoParam& record);
void from_json(const nlohmann::json& json, MissionInfoParam& record);
void from_json(const nlohmann::json& json, PlayerDataParam& record);
