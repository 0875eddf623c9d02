#pragma once
#include "engine/core/Component.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Rect.h"

/// The frame rate, averaged over about half a second, as a small red label in the bottom-left corner.
class ShowFPS : public engine::Component {
 public:
  float f_UpdateInterval = 0.5f;
  double f_LastInterval = 0.0;
  int i_Frames = 0;
  float f_Fps = 0.0f;
  engine::GuiStyle labelStyle;
  engine::Rect labelRect;

  void Start() override;
  void Update() override;
};
