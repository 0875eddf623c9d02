#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "ui/BasePanel.h"

/// The loading screen of the main scene: the percentage of screens created, and a nickname for a new player.
class LoadingPanel : public BasePanel {
 public:
  static inline engine::Ref<LoadingPanel> Instance;
  engine::Ref<engine::Text> progressTxt;

  void Awake() override;
  /// Gives a player without a nickname the default one.
  void InitPlayerName();
  /// Shows precent (0..1, clamped) as a whole percentage, truncated: 0.999 shows "99%".
  void SetProgress(float precent);
};
