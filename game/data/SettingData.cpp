/*
 * Loads the settings on construction, falling back to the defaults, and tells listeners when the
 * quality in force is set. Detection passes through the same setter as the player's choice, but
 * only the first time.
 */
#include "data/SettingData.h"

#include "data/JsonField.h"

SettingData::SettingData() {
  // These fields are set first because the steps below read them.
  DataFileName = kFileName;
  IsCreateAnotherData = true;
  IsEncryptData = false;
  RemoveLeftovers();
  if (LoadSavedFile()) return;
  settingData = SettingDataParam();
  if (IsCreateAnotherData) WriteDataFile(json_field::Dump(settingData));
}

bool SettingData::LoadSavedFile() {
  if (!FileTool::IsFileExists(DataFileName)) return false;
  const auto text = ReadDataFile();
  if (!text) return false;
  auto record = json_field::Parse<SettingDataParam>(*text, kFileName);
  if (!record) {
    KeepAsideDataFile("is not a valid settings file");
    return false;
  }
  settingData = *record;
  return true;
}

bool SettingData::SaveData() { return SaveRecord(settingData, json_field::Dump<SettingDataParam>); }

void SettingData::SetDetectQualityLevel(DevicesQualityLevel level) {
  // Must run before the detected level is overwritten, since it tests the old value. From UnKnow,
  // detecting Low also puts Low in force; a later Mid changes only detectQualityLevel.
  if (settingData.detectQualityLevel == DevicesQualityLevel::UnKnow) SetPlayerSettingQualityLevel(level);
  settingData.detectQualityLevel = level;
}

void SettingData::SetPlayerSettingQualityLevel(DevicesQualityLevel level) {
  // Stored before the calls, so a listener that asks QualityLevel() already gets the new level.
  settingData.forceSetQualityLevel = level;
  // A listener may subscribe another or clear the list; walk a copy.
  const auto listeners = QualityOnChange;
  for (const auto& listener : listeners) {
    // Calling an empty std::function would throw.
    if (listener) listener(level);
  }
}
