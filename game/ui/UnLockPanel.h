#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"

/// The popup announcing a model unlocked by a finished mission; closing it announces the next one.
class UnLockPanel : public BasePanel {
 public:
  static inline engine::Ref<UnLockPanel> Instance;

  engine::Ref<engine::Image> iconImg;
  engine::Ref<engine::Button> closeBtn;
  /// The unlocked model's name and the mission that unlocked it.
  engine::Ref<engine::Text> skinNameTxt;
  engine::Ref<engine::Text> missionTxt;

  void Init() override;
  void SetData(int modelId);
  void Show() override;
  void OnClick();
};
