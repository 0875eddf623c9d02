#include "ui/ShowFPS.h"

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UISystem.h"

void ShowFPS::Start() {
  f_LastInterval = gameObject().engine().time().RealtimeSinceStartup();
  i_Frames = 0;
  // The rectangle is x 0, y 100 from the top-left corner, 200 by 200.
  labelRect = engine::Rect{{0.0f, 100.0f}, {200.0f, 300.0f}};
  labelStyle = engine::GuiStyle{};
  labelStyle.fontSize = 50;
  labelStyle.color = engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
}

void ShowFPS::Update() {
  engine::Engine& engine = gameObject().engine();
  ++i_Frames;
  const double now = engine.time().RealtimeSinceStartup();
  if (now > f_LastInterval + f_UpdateInterval) {
    f_Fps = static_cast<float>(i_Frames / (now - f_LastInterval));
    i_Frames = 0;
    f_LastInterval = now;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", f_Fps);
  engine.Get<engine::UISystem>().Gui().Label(labelRect, text, labelStyle);
}
