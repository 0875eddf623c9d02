#include "ui/ShowFPS.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UISystem.h"

namespace {
// In the bottom-left corner, inside the strip below the screens' safe margin where nothing else draws:
// parts of the screen's height, so the label keeps its size on the canvas whatever the window's.
constexpr float kLabelLeft = 8.0f / 1280.0f;
constexpr float kLabelHeight = 32.0f / 1280.0f;
constexpr float kLabelWidth = 120.0f / 1280.0f;
constexpr float kFontSize = 22.0f / 1280.0f;

void FitCorner(const engine::Screen& screen, engine::Rect& rect, engine::GuiStyle& style) {
  const auto height = static_cast<float>(screen.height);
  rect = engine::Rect{{kLabelLeft * height, height * (1.0f - kLabelHeight)},
                      {(kLabelLeft + kLabelWidth) * height, height}};
  style.fontSize = std::max(1, static_cast<int>(kFontSize * height));
}
}  // namespace

void ShowFPS::Start() {
  f_LastInterval = gameObject().engine().time().RealtimeSinceStartup();
  i_Frames = 0;
  labelStyle = engine::GuiStyle{};
  labelStyle.color = engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
  labelStyle.alignment = engine::TextAnchor::MiddleLeft;
  FitCorner(gameObject().engine().screen(), labelRect, labelStyle);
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
  FitCorner(engine.screen(), labelRect, labelStyle);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", f_Fps);
  engine.Get<engine::UISystem>().Gui().Label(labelRect, text, labelStyle);
}
