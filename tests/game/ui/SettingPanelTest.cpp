/*
 * Drives the settings popup in the main scene and checks that its sliders, the saved volumes and
 * the audio manager agree. Volumes travel both ways: saved values set the sliders when the popup
 * shows, and moving a slider writes back to SettingData. Values are set directly or by a touch, so
 * the pointer route is covered as well.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "game/ui/MainSceneWorld.h"
#include "services/AudioManager.h"
#include "ui/SettingPanel.h"

namespace {

using test::MainSceneWorld;

class SettingPanelTest : public MainSceneWorld {
 protected:
  SettingPanel& setting() { return *dynamic_cast<SettingPanel*>(manager().GetPanel(PanelType::SettingPanel)); }
  /// Touches the slider at a fraction of its width.
  void TouchSlider(engine::Slider& slider, float fraction) {
    // Fraction 0 is the left edge and 1 the right: on a slider from x 100 to 300, 0.5 touches 200.
    const engine::Rect r = slider.GetComponent<engine::RectTransform>()->ScreenRect();
    const glm::vec2 at{r.min.x + fraction * (r.max.x - r.min.x), r.Center().y};
    world.engine().input().PressTouch(0, at);
    world.Step();
    world.engine().input().ReleaseTouch(0);
    world.Step();
  }
};

TEST_F(SettingPanelTest, SlidersStartAtTheSavedVolumesAndTheVersionShows) {
  // Saved before StartUp, so the popup finds these volumes when it opens.
  SettingData::Instance()->settingData.musicVol = 0.3f;
  SettingData::Instance()->settingData.soundVol = 0.6f;
  StartUp();
  manager().ShowPanel(PanelType::SettingPanel);
  EXPECT_FLOAT_EQ(setting().musicSlider->Value(), 0.3f);
  EXPECT_FLOAT_EQ(setting().soundSlider->Value(), 0.6f);
  EXPECT_EQ(setting().versionTxt->text, BuildSetting::Instance().versionName);
}

TEST_F(SettingPanelTest, TheMusicFloorIsOneHundredthAndSoundMayGoToZero) {
  StartUp();
  manager().ShowPanel(PanelType::SettingPanel);
  struct Case {
    float slider;
    float musicVol;
  };
  // 0 and 0.005 are raised to the 0.01 floor, 0.01 sits exactly on it, and 0.5 passes unchanged.
  for (const Case c : {Case{0.0f, 0.01f}, Case{0.005f, 0.01f}, Case{0.01f, 0.01f}, Case{0.5f, 0.5f}}) {
    SCOPED_TRACE(c.slider);
    setting().musicSlider->SetValue(c.slider);
    EXPECT_FLOAT_EQ(SettingData::Instance()->settingData.musicVol, c.musicVol);
    EXPECT_FLOAT_EQ(AudioManager::Instance()->MusicVolume(), c.musicVol);
  }
  TouchSlider(*setting().soundSlider.Get(), 0.0f);
  EXPECT_FLOAT_EQ(setting().soundSlider->Value(), 0.0f);
  EXPECT_FLOAT_EQ(SettingData::Instance()->settingData.soundVol, 0.0f) << "sound has no floor";
  TouchSlider(*setting().musicSlider.Get(), 0.0f);
  EXPECT_FLOAT_EQ(SettingData::Instance()->settingData.musicVol, 0.01f) << "by the pointer, too";
}

TEST_F(SettingPanelTest, TheCloseButtonPopsThePopupAndReopeningShowsTheSlidersWhereTheyWereLeft) {
  StartUp();
  manager().ShowPanel(PanelType::SettingPanel);
  setting().soundSlider->SetValue(0.25f);
  Tap(*setting().closeBtn.Get());
  EXPECT_FALSE(setting().gameObject().ActiveSelf());
  // The one entry left is the main screen under the popup.
  EXPECT_EQ(manager().panelStack.size(), 1u);
  manager().ShowPanel(PanelType::SettingPanel);
  EXPECT_FLOAT_EQ(setting().soundSlider->Value(), 0.25f);
}

}  // namespace
