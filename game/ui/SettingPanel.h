#pragma once
#include "data/SettingDataParam.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"

/// The settings popup: the version and the music and sound volumes, written straight into the saved
/// settings (they reach the disk when the app pauses or quits).
class SettingPanel : public BasePanel {
 public:
  engine::Ref<engine::Text> versionTxt;
  engine::Ref<engine::Slider> musicSlider;
  engine::Ref<engine::Slider> soundSlider;
  engine::Ref<engine::Button> closeBtn;
  /// The live settings record of SettingData.
  SettingDataParam* settingData = nullptr;

  /// Sets the sliders from the saved volumes and wires them and the close button.
  void Init() override;
  void Show() override;
  void CloseOnClick();
  /// The music never goes fully silent through the slider: below 0.01 counts as 0.01.
  void MusicChange(engine::Slider& silder);
  void SoundChange(engine::Slider& silder);
};
