/*
 * Converts the profile records to and from JSON. The library finds these overloads by argument
 * type, so converting a PlayerDataParam reaches the nested records through their own overloads.
 * Writing uses ordered_json, which keeps the keys in the order given here; reading goes by key.
 * Each key must be spelled the same in both directions, or a saved value no longer reaches its
 * field.
 */
#include "data/PlayerDataParam.h"

#include "data/JsonField.h"

using json_field::Read;

void to_json(nlohmann::ordered_json& json, const PlayerInfoParam& record) {
  // A braced list made up of pairs that start with a string becomes a JSON object, not an array.
  json = {{"playerLevel", record.playerLevel},
          {"score", record.score},
          {"nickName", json_field::TextOrNull(record.nickName)},
          {"higtestCount", record.higtestCount}};
}

void to_json(nlohmann::ordered_json& json, const SkinItemInfoParam& record) {
  // The state is saved as a number, UnLock being 0, Try 1 and Lock 2, so renumbering the
  // enumeration would change the meaning of existing profiles.
  json = {{"id", record.id}, {"state", json_field::Number(record.state)}, {"tryCount", record.tryCount}};
}

void to_json(nlohmann::ordered_json& json, const SkinInfoParam& record) {
  // The vector becomes a JSON array, with the overload above called for each entry; an empty list
  // is written as [].
  json = {{"curUseSkinId", record.curUseSkinId}, {"skinItemList", record.skinItemList}};
}

void to_json(nlohmann::ordered_json& json, const MissionInfoParam& record) {
  // Both lists go by mission id minus 1: countList [3, 0] with finishStateList [true, false] says
  // mission 1 stands at 3 and is finished, while mission 2 has not begun to count.
  json = {{"countList", record.countList}, {"finishStateList", record.finishStateList}};
}

void to_json(nlohmann::ordered_json& json, const PlayerDataParam& record) {
  json = {{"playerInfo", record.playerInfo}, {"skinInfo", record.skinInfo}, {"missionInfo", record.missionInfo}};
}

void from_json(const nlohmann::json& json, PlayerInfoParam& record) {
  // The shape is checked before any key is looked up, and the label tells which part of the
  // profile was wrong.
  json_field::RequireObject(json, "playerInfo");
  Read(json, "playerLevel", record.playerLevel);
  Read(json, "score", record.score);
  Read(json, "nickName", record.nickName);
  Read(json, "higtestCount", record.higtestCount);
}

void from_json(const nlohmann::json& json, SkinItemInfoParam& record) {
  json_field::RequireObject(json, "a skinItemList entry");
  Read(json, "id", record.id);
  Read(json, "state", record.state);
  Read(json, "tryCount", record.tryCount);
}

void from_json(const nlohmann::json& json, SkinInfoParam& record) {
  json_field::RequireObject(json, "skinInfo");
  Read(json, "curUseSkinId", record.curUseSkinId);
  Read(json, "skinItemList", record.skinItemList);
}

void from_json(const nlohmann::json& json, MissionInfoParam& record) {
  json_field::RequireObject(json, "missionInfo");
  // The lengths of the two lists are not compared here; PlayerData checks the slot in whichever
  // list it is about to use.
  Read(json, "countList", record.countList);
  Read(json, "finishStateList", record.finishStateList);
}

void from_json(const nlohmann::json& json, PlayerDataParam& record) {
  json_field::RequireObject(json, "the profile");
  Read(json, "playerInfo", record.playerInfo);
  Read(json, "skinInfo", record.skinInfo);
  Read(json, "missionInfo", record.missionInfo);
}
