/*
 * Translates mission types to and from their table text by searching one small list of pairs; the
 * match is exact, so "kill" gives nothing.
 */
#include "data/MissionType.h"

#include <array>
#include <utility>

namespace {
// The size must equal the number of pairs: a larger one would leave a zeroed pair whose empty name
// matches empty text.
constexpr std::array<std::pair<MissionType, std::string_view>, 6> kNames{{
    {MissionType::CollectWander, "CollectWander"},
    {MissionType::Score, "Score"},
    {MissionType::Snatch, "Snatch"},
    {MissionType::Kill, "Kill"},
    {MissionType::GameTimes, "GameTimes"},
    {MissionType::GameFail, "GameFail"},
}};
}  // namespace

std::string_view MissionTypeName(MissionType type) {
  for (const auto& [value, name] : kNames) {
    if (value == type) return name;
  }
  return {};
}

std::optional<MissionType> ParseMissionType(std::string_view name) {
  for (const auto& [value, text] : kNames) {
    if (text == name) return value;
  }
  return std::nullopt;
}
