#include "engine/ui/UISystem.h"

#include <algorithm>
#include <ranges>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {
constexpr int kLeftMouseButton = 0;
}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) { engine.AddStageHandler(Stage::UIEvents, *this); }

UISystem::~UISystem() { engine_.RemoveStageHandler(Stage::UIEvents, *this); }

void UISystem::RootCanvases(std::vector<Canvas*>& out) const {
  // Inserted in order rather than stable-sorted: a stable sort takes a buffer from the heap every frame.
  out.clear();
  const auto lower = [](int order, const Canvas* c) { return order < c->sortingOrder; };
  for (Canvas* canvas : enabledCanvases_) {
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRoot()) continue;
    out.insert(std::upper_bound(out.begin(), out.end(), canvas->sortingOrder, lower), canvas);
  }
}

void UISystem::EventsStage() {
  gui_.BeginFrame();
  RootCanvases(canvases_);
  for (Canvas* canvas : canvases_) canvas->Refresh();
  DispatchPointer();
}

void UISystem::DispatchPointer() {
  pointerOverUI_ = false;
  for (Pointer& p : pointers_) p.seen = false;
  // Handlers may touch the input (an autopilot pressing again); walk a copy of this frame's touches.
  touches_.assign(engine_.input().AllTouches().begin(), engine_.input().AllTouches().end());
  for (const Touch& t : touches_) Handle(t.fingerId, t.phase, t.position);
  if (touches_.empty()) {
    DispatchMouse();
  } else {
    // A window reports its held left button as a touch as well: while touches come in, the mouse is
    // that same press, and sending both would click every button twice. A press the UI took is the
    // mouse's too, so gameplay reading the button does not see it either.
    if (pointerOverUI_) engine_.input().ClaimMouseButton(kLeftMouseButton);
    lastMouse_ = engine_.input().MousePosition();
  }
  DropUnseenPointers();
}

void UISystem::DispatchMouse() {
  const Input& input = engine_.input();
  const MouseButtonState button = input.RawMouseButton(kLeftMouseButton);
  const glm::vec2 position = input.MousePosition();
  // Input holds back a press that followed this frame's release, so a down here came before any up.
  if (button.down) Handle(kMousePointerId, TouchPhase::Began, position);
  if (button.up) {
    Handle(kMousePointerId, TouchPhase::Ended, position);
  } else if (button.held && !button.down) {
    Handle(kMousePointerId, position == lastMouse_ ? TouchPhase::Stationary : TouchPhase::Moved, position);
  }
  lastMouse_ = position;
}

void UISystem::Handle(int id, TouchPhase phase, glm::vec2 position) {
  switch (phase) {
    case TouchPhase::Began:
      Press(id, position);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (Pointer* pointer = FindPointer(id)) Move(*pointer, position);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      Release(id, position, phase == TouchPhase::Canceled);
      break;
  }
}

void UISystem::Press(int id, glm::vec2 position) {
  if (FindPointer(id)) Release(id, position, true);  // a finger id reused without its end
  Graphic* hit = HitTest(position);
  if (!hit) return;
  if (id == kMousePointerId) {
    engine_.input().ClaimMouseButton(kLeftMouseButton);
  } else {
    engine_.input().ClaimTouch(id);
  }
  pointerOverUI_ = true;
  Selectable* target = SelectableFor(*hit);
  pointers_.push_back({id, target, position, position, true});
  if (!target) return;
  target->pressed_ = true;
  if (target->IsInteractable()) target->OnPointerDown(EventFor(pointers_.back(), position));
}

void UISystem::Move(Pointer& pointer, glm::vec2 position) {
  pointer.seen = true;
  pointerOverUI_ = true;
  if (position == pointer.lastPosition) return;
  const PointerEvent event = EventFor(pointer, position);
  pointer.lastPosition = position;
  Selectable* target = pointer.target.Get();
  if (target && target->IsInteractable()) target->OnDrag(event);
}

void UISystem::Release(int id, glm::vec2 position, bool canceled) {
  const auto it = std::ranges::find(pointers_, id, &Pointer::id);
  if (it == pointers_.end()) return;
  const Pointer pointer = *it;
  pointers_.erase(it);
  pointerOverUI_ = true;
  Selectable* target = pointer.target.Get();
  if (!target) return;
  target->pressed_ = false;
  if (!target->IsInteractable()) return;
  if (canceled) return;
  const Graphic* hit = HitTest(position);
  if (hit && SelectableFor(*hit) == target) target->OnPointerClick(EventFor(pointer, position));
}

void UISystem::DropUnseenPointers() {
  // A touch that vanished without an end (its finger id gone from the input) releases without a click.
  for (size_t i = pointers_.size(); i-- > 0;) {
    const Pointer& p = pointers_[i];
    if (p.seen || p.id == kMousePointerId) continue;
    const bool reported = std::ranges::any_of(touches_, [&p](const Touch& t) { return t.fingerId == p.id; });
    if (!reported) Release(p.id, p.lastPosition, true);
  }
}

UISystem::Pointer* UISystem::FindPointer(int id) {
  const auto it = std::ranges::find(pointers_, id, &Pointer::id);
  return it == pointers_.end() ? nullptr : &*it;
}

PointerEvent UISystem::EventFor(const Pointer& pointer, glm::vec2 position) {
  return {pointer.id, position, pointer.pressPosition, position - pointer.lastPosition};
}

Graphic* UISystem::HitTest(glm::vec2 pixels) const {
  RootCanvases(canvases_);
  // Highest sorting order first; within a canvas, what is drawn last is on top.
  for (auto canvas = canvases_.rbegin(); canvas != canvases_.rend(); ++canvas) {
    if (Graphic* hit = HitNode((*canvas)->transform(), pixels)) return hit;
  }
  return nullptr;
}

Graphic* UISystem::HitNode(const Transform& node, glm::vec2 pixels) const {
  const GameObject& obj = node.gameObject();
  if (!obj.ActiveInHierarchy()) return nullptr;
  // Children draw over their parent and later siblings over earlier ones: test in reverse drawing order.
  const auto& children = node.Children();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (Graphic* hit = HitNode(**child, pixels)) return hit;
  }
  for (const auto& component : obj.Components()) {
    auto* graphic = dynamic_cast<Graphic*>(component.get());
    if (!graphic || !graphic->IsRaycastable()) continue;
    const RectTransform* rect = graphic->Rect();
    if (rect && rect->ScreenRect().Contains(pixels)) return graphic;
  }
  return nullptr;
}

Selectable* UISystem::SelectableFor(const Graphic& graphic) {
  for (const Transform* t = &graphic.transform(); t; t = t->Parent()) {
    const GameObject& obj = t->gameObject();
    if (auto* selectable = obj.GetComponent<Selectable>(); selectable && selectable->Enabled()) return selectable;
    if (const auto* canvas = obj.GetComponent<Canvas>(); canvas && canvas->IsRoot()) break;
  }
  return nullptr;
}

const SpriteAtlas* UISystem::Atlas(std::string_view path) {
  auto it = atlases_.find(path);
  if (it == atlases_.end())
    it = atlases_.emplace(std::string(path), SpriteAtlas::Load(engine_.Get<Resources>(), path)).first;
  return it->second ? &*it->second : nullptr;
}

}  // namespace engine
