#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"

/// The elimination screen: names the herd that ate the player's and books the fixed score.
class DeadPanel : public BasePanel {
 public:
  static inline engine::Ref<DeadPanel> Instance;
  engine::Ref<engine::Text> killTxt;
  engine::Ref<engine::Text> scoreTxt;
  engine::Ref<engine::Button> continueBtn;
  int score = 2;

  void Init() override;
  /// Books the reward; called with the eliminating herd's name before the screen shows.
  void SetData(const std::string& name);
  void Show() override;
  void OnClick();
};
