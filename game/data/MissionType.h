#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

/// What a mission counts; the mission table names these values in its "MissionType" column.
enum class MissionType : int32_t {
  CollectWander = 1,  // wandering dinosaurs that joined the player's herd
  Score = 2,          // the player's total score (set, not added)
  Snatch = 3,         // bodies won from other herds
  Kill = 4,           // rival herds eliminated by the player's herd
  GameTimes = 5,      // matches finished to the result screen
  GameFail = 6,       // matches in which the player's herd was eliminated
};

/// The value's name, as the mission table writes it ("Kill").
std::string_view MissionTypeName(MissionType type);
/// The value a name stands for; nothing for any other text.
std::optional<MissionType> ParseMissionType(std::string_view name);
