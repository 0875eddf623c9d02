#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"
#include "ui/ProgressBarNoMask.h"

/// The main screen, the bottom of the panel stack: the player's name, best size, level and score, and
/// the way into a match, the settings, the skins and the bonus video.
class MainPanel : public BasePanel {
 public:
  static inline engine::Ref<MainPanel> Instance;

  engine::Ref<engine::Text> nickNameTxt;
  engine::Ref<engine::Text> hightestCountTxt;
  engine::Ref<engine::Text> lvNameTxt;
  engine::Ref<engine::Text> lvProTxt;
  engine::Ref<ProgressBarNoMask> lvProgress;
  /// The bonus video button; hidden once the bonus is taken and in builds without ads.
  engine::Ref<engine::Button> addBtnGO;
  engine::Ref<engine::Button> startBtn;
  engine::Ref<engine::Button> settingBtn;
  engine::Ref<engine::Button> skinBtn;
  /// The skin button's picture of the model in use, and the badge shown while that model is only tried.
  engine::Ref<engine::Image> skinIconImg;
  engine::Ref<engine::GameObject> tryBadgeGO;

  /// Stores Instance and wires the buttons to their handlers.
  void Init() override;
  /// Refreshes every figure; runs again whenever the screen is uncovered.
  void Show() override;

  void StartGameClick();
  void SettingOnClick();
  void SkinOnClick();
  void AddOnClick();
  /// The bonus video's answer: only a success adds the dinosaurs and hides the button.
  void AddDinasourCount(bool isSuccess);
  /// Announces the oldest unlock not yet shown, if any; the popup's close calls it again.
  void CheckUnLock();

 private:
  void RefreshAddButton();
  void RefreshSkinButton();
};
