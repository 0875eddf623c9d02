#pragma once
// The saved settings record; JSON keys are the field names, in field order.
#include <nlohmann/json.hpp>

#include <cstdint>

enum class LanguageType : int32_t {
  Chinese = 0,
  English = 1,
  French = 2,
  Russian = 3,
};
/// Whether a saved number names a language.
inline bool IsKnownValue(LanguageType language) {
  return language >= LanguageType::Chinese && language <= LanguageType::Russian;
}

enum class DevicesQualityLevel : int32_t {
  Low = 0,
  Mid = 1,
  High = 2,
  UnKnow = 3,  // not yet detected
};
/// Whether a saved number names a level.
inline bool IsKnownValue(DevicesQualityLevel level) {
  return level >= DevicesQualityLevel::Low && level <= DevicesQualityLevel::UnKnow;
}

struct SettingDataParam {
  float musicVol = 1.0f;
  float soundVol = 1.0f;
  float sensitivity = 1.0f;  // carried in the file; nothing steers by it yet
  LanguageType language = LanguageType::Chinese;
  DevicesQualityLevel detectQualityLevel = DevicesQualityLevel::UnKnow;
  DevicesQualityLevel forceSetQualityLevel = DevicesQualityLevel::High;
};

void to_json(nlohmann::ordered_json& json, const SettingDataParam& record);
void from_json(const nlohmann::json& json, SettingDataParam& record);
