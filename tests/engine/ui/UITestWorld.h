#pragma once
// A headless engine with a root canvas, and helpers to build widgets and press the screen.
#include <string>

#include "common/TestWorld.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace test {

struct RectLayout {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
};

class UITestWorld : public TestWorld {
 public:
  explicit UITestWorld(TestWorldOptions options = {}) : TestWorld(options), ui_(engine().Get<engine::UISystem>()) {
    canvasObject_ = &engine().CreateObject("Canvas");
    canvas_ = canvasObject_->AddComponent<engine::Canvas>();
  }

  engine::UISystem& ui() { return ui_; }
  engine::Canvas& canvas() { return *canvas_; }

  /// A new object with a rectangle under parent (the canvas when null).
  engine::RectTransform& AddRect(const std::string& name, const RectLayout& layout,
                                 engine::GameObject* parent = nullptr) {
    engine::GameObject& obj = engine().CreateObject(name);
    obj.transform().SetParent(&(parent ? parent : canvasObject_)->transform(), false);
    auto* rect = obj.AddComponent<engine::RectTransform>();
    rect->anchorMin = layout.anchorMin;
    rect->anchorMax = layout.anchorMax;
    rect->pivot = layout.pivot;
    rect->sizeDelta = layout.sizeDelta;
    rect->SetAnchoredPosition(layout.anchoredPosition);
    return *rect;
  }

  /// A rectangle with an image, a raycast target unless told otherwise.
  engine::Image& AddImage(const std::string& name, const RectLayout& layout, engine::GameObject* parent = nullptr) {
    return *AddRect(name, layout, parent).gameObject().AddComponent<engine::Image>();
  }

  /// Presses finger 0 at a screen pixel and runs a frame.
  void Press(glm::vec2 pixel, int finger = 0) {
    engine().input().PressTouch(finger, pixel);
    Step();
  }
  void Drag(glm::vec2 pixel, int finger = 0) {
    engine().input().MoveTouch(finger, pixel);
    Step();
  }
  void Release(int finger = 0) {
    engine().input().ReleaseTouch(finger);
    Step();
  }
  /// Press and release at one pixel: the release reaches the UI one frame after the press.
  void Tap(glm::vec2 pixel) {
    Press(pixel);
    Release();
  }

 private:
  engine::UISystem& ui_;
  engine::GameObject* canvasObject_ = nullptr;
  engine::Canvas* canvas_ = nullptr;
};

}  // namespace test
