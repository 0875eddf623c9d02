/*
 * Converts the settings record to and from a flat JSON object, with the same keys in both
 * directions. The floats pass through FloatValue and the enumerations through Number on the way
 * out.
 */
#include "data/SettingDataParam.h"

#include "data/JsonField.h"

using json_field::FloatValue;
using json_field::Number;
using json_field::Read;

void to_json(nlohmann::ordered_json& json, const SettingDataParam& record) {
  // Enumerations are saved by number, French as 2 for example, so their values must stay fixed for
  // old files to keep their meaning.
  json = {{"musicVol", FloatValue(record.musicVol)},
          {"soundVol", FloatValue(record.soundVol)},
          {"sensitivity", FloatValue(record.sensitivity)},
          {"language", Number(record.language)},
          {"detectQualityLevel", Number(record.detectQualityLevel)},
          {"forceSetQualityLevel", Number(record.forceSetQualityLevel)}};
}

void from_json(const nlohmann::json& json, SettingDataParam& record) {
  json_field::RequireObject(json, "the settings");
  Read(json, "musicVol", record.musicVol);
  Read(json, "soundVol", record.soundVol);
  Read(json, "sensitivity", record.sensitivity);
  Read(json, "language", record.language);
  Read(json, "detectQualityLevel", record.detectQualityLevel);
  Read(json, "forceSetQualityLevel", record.forceSetQualityLevel);
}
