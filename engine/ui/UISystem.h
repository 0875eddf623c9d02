#pragma once
// The headless UI layer: canvases scaled from a reference size, rectangles anchored in their
// parents, labels, images from a sprite atlas, buttons and sliders, pointer hit testing and
// dispatch, and immediate-mode labels. Layout, hits and state need no window; drawing reads them.
// Depends on: core (objects, transforms, stages), input (touches and mouse), camera (the UI camera),
// assets (the atlas index and the file-visible fields), log.
#include <glm/glm.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Stage.h"
#include "engine/input/Input.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/SpriteAtlas.h"

namespace engine {

class Canvas;
class Engine;
class Graphic;
class Selectable;
class Transform;

/// The UI of one engine (a service, engine.Get<UISystem>()): runs the UI events stage and answers
/// what lies under the pointer. A press that lands on a widget claims its touch (or mouse button)
/// in the input, so gameplay that reads touches never sees it.
class UISystem final : public StageHandler {
 public:
  static constexpr int kMousePointerId = -1;

  /// Plugs itself into the engine's UI events stage.
  explicit UISystem(Engine& engine);
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  void RunStage(Stage stage) override { EventsStage(); }
  /// The UI events stage, after input and before the every-frame hooks: empties the immediate
  /// labels, refreshes every canvas for the screen size, then dispatches the pointer.
  void EventsStage();
  /// Sends this frame's touches, or when there are none the left mouse button, to the widgets under them.
  void DispatchPointer();
  /// True when a pointer of this frame is held by the UI: pressed on a widget and not yet released.
  bool IsPointerOverUI() const { return pointerOverUI_; }
  /// The topmost raycast target under a screen pixel among active, enabled graphics, or null.
  Graphic* HitTest(glm::vec2 pixels) const;

  /// The enabled root canvases, lowest sorting order first (ties: the one enabled first).
  void RootCanvases(std::vector<Canvas*>& out) const;
  void AddCanvas(Canvas& canvas) { enabledCanvases_.push_back(&canvas); }
  void RemoveCanvas(Canvas& canvas) { std::erase(enabledCanvases_, &canvas); }

  ImmediateGui& Gui() { return gui_; }
  /// The atlas at a resource path, loaded once; null (after one error line) when it does not load.
  const SpriteAtlas* Atlas(std::string_view path);

 private:
  struct Pointer {
    int id = 0;
    Ref<Selectable> target;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    bool seen = false;
  };

  void Handle(int id, TouchPhase phase, glm::vec2 position);
  void Press(int id, glm::vec2 position);
  void Move(Pointer& pointer, glm::vec2 position);
  void Release(int id, glm::vec2 position, bool canceled);
  void DispatchMouse();
  void DropUnseenPointers();
  Pointer* FindPointer(int id);
  Graphic* HitNode(const Transform& node, glm::vec2 pixels) const;
  static Selectable* SelectableFor(const Graphic& graphic);
  static PointerEvent EventFor(const Pointer& pointer, glm::vec2 position);

  Engine& engine_;
  ImmediateGui gui_;
  std::vector<Pointer> pointers_;
  std::vector<Touch> touches_;             // this frame's touches; handlers may feed the input meanwhile
  std::vector<Canvas*> enabledCanvases_;   // in the order they were enabled
  mutable std::vector<Canvas*> canvases_;  // reused by every hit test
  std::map<std::string, std::optional<SpriteAtlas>, std::less<>> atlases_;
  glm::vec2 lastMouse_{0.0f};
  bool pointerOverUI_ = false;
};

}  // namespace engine
