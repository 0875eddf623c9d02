/*
 * Connects the settings screen to the stored settings: Init loads the sliders and attaches the
 * handlers, which then write each change straight into the shared setting data. Show only
 * refreshes the version text and requests the banner.
 */
#include "ui/SettingPanel.h"

#include <algorithm>
#include <string>

#include "data/SettingData.h"
#include "engine/log/Log.h"
#include "services/AdManager.h"
#include "services/AudioManager.h"
#include "services/BuildSetting.h"
#include "ui/UIManager.h"

void SettingPanel::Init() {
  BasePanel::Init();
  // Points into the SettingData singleton, so the handlers change the live settings, not a copy;
  // it must be set before a slider can call them.
  settingData = &SettingData::Instance()->settingData;
  if (engine::Slider* music = musicSlider.Get()) {
    // Set without notifying, so that loading the stored value does not count as a change by the
    // player.
    music->SetValueWithoutNotify(settingData->musicVol);
    music->onValueChanged.AddListener([this](engine::Slider& s) { MusicChange(s); });
  }
  if (engine::Slider* sound = soundSlider.Get()) {
    sound->SetValueWithoutNotify(settingData->soundVol);
    sound->onValueChanged.AddListener([this](engine::Slider& s) { SoundChange(s); });
  }
  if (engine::Button* close = closeBtn.Get()) close->onClick.AddListener([this] { CloseOnClick(); });
}

void SettingPanel::Show() {
  BasePanel::Show();
  if (engine::Text* label = versionTxt.Get()) label->text = BuildSetting::Instance().versionName;
  AdManager::Instance()->PlayerBannerAD(AdType::SettingPanel);
}

void SettingPanel::CloseOnClick() { UIManager::Instance()->HidePanel(); }

void SettingPanel::MusicChange(engine::Slider& silder) {
  engine::Log::Info(std::to_string(silder.Value()));
  // A slider at 0 is stored and applied as 0.01; the sound volume has no such floor.
  const float v = std::max(silder.Value(), 0.01f);
  settingData->musicVol = v;
  AudioManager::Instance()->SetMusicVolume(v);
}

void SettingPanel::SoundChange(engine::Slider& silder) {
  engine::Log::Info(std::to_string(silder.Value()));
  // Only stores the value, whereas the music handler also passes it to AudioManager.
  settingData->soundVol = silder.Value();
}
