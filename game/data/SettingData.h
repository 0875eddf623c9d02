#pragma once
// The settings: volumes, steering sensitivity, language and quality levels, saved in "SettingJsonData".
// There is no template: a first launch writes the defaults of SettingDataParam.
#include <functional>
#include <vector>

#include "data/IJsonData.h"
#include "data/SettingDataParam.h"

class SettingData : public IJsonData<SettingData> {
 public:
  SettingData();

  SettingDataParam settingData;
  /// Told the quality in force whenever it changes; emptied by ChangeScene.
  std::vector<std::function<void(DevicesQualityLevel)>> QualityOnChange;

  using IJsonData<SettingData>::SaveData;
  /// Queues a copy of settingData, made into JSON and written off the frame; false only when it could not be
  /// encrypted.
  bool SaveData();

  // Music and sound are never switched off by a setting; the audio facade still asks before each play.
  bool IsOpenMusic() const { return true; }
  bool IsOpenSound() const { return true; }

  LanguageType Language() const { return settingData.language; }
  void SetLanguage(LanguageType language) { settingData.language = language; }

  DevicesQualityLevel DetectQualityLevel() const { return settingData.detectQualityLevel; }
  /// The first detection also sets the quality in force; later ones never override the player's choice.
  void SetDetectQualityLevel(DevicesQualityLevel level);
  DevicesQualityLevel PlayerSettingQualityLevel() const { return settingData.forceSetQualityLevel; }
  void SetPlayerSettingQualityLevel(DevicesQualityLevel level);
  DevicesQualityLevel QualityLevel() const { return settingData.forceSetQualityLevel; }

  /// No listener survives a scene change.
  void ChangeScene() { QualityOnChange.clear(); }

  /// The save file's name in the data folder.
  static constexpr const char* kFileName = "SettingJsonData";

 private:
  bool LoadSavedFile();
};
