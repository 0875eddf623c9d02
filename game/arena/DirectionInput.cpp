/*
 * Follows one pointer through begin, move and end, and keeps the unit direction from where it went
 * down to where it is now. Update runs the touch path each frame; MouseInput feeds the same three
 * steps but has to be called separately.
 */
#include "arena/DirectionInput.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

namespace {
constexpr int kLeftMouseButton = 0;
}

void DirectionInput::Awake() { instance = this; }

void DirectionInput::Update() { MobileTouchInput(); }

void DirectionInput::Init() {
  gameObject().engine().input().multiTouchEnabled = false;
  uiCamera = engine::Camera::Main(gameObject().engine());
}

void DirectionInput::MobileTouchInput() {
  if (!IsCanTouch()) return;
  const engine::Input& input = gameObject().engine().input();
  // No touch at all also ends the drag, so the direction cannot linger if the ending phase was not
  // seen.
  if (input.TouchCount() == 0) {
    EndTouch();
    return;
  }
  switch (input.GetTouch(0).phase) {
    case engine::TouchPhase::Began:
      BeginTouch();
      break;
    case engine::TouchPhase::Moved:
      MoveTouch();
      break;
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled:
      EndTouch();
      break;
    // A finger held still keeps the last direction, so steering goes on.
    case engine::TouchPhase::Stationary:
      break;
  }
}

void DirectionInput::MouseInput() {
  if (!IsCanTouch()) return;
  const engine::Input& input = gameObject().engine().input();
  if (input.GetMouseButtonDown(kLeftMouseButton)) {
    BeginTouch();
  } else if (input.GetMouseButtonUp(kLeftMouseButton)) {
    EndTouch();
  } else if (input.GetMouseButton(kLeftMouseButton)) {
    MoveTouch();
  }
}

void DirectionInput::BeginTouch() {
  isTouching = true;
  touchBeginPos = PointerPosition();
}

void DirectionInput::MoveTouch() {
  // Without a begin, touchBeginPos would belong to an earlier drag.
  if (!isTouching) return;
  touchEndPos = PointerPosition();
  const glm::vec3 drag = touchEndPos - touchBeginPos;
  // Normalising a zero vector would divide by zero. A drag of (30, 40) has length 50 and gives
  // (0.6, 0.8, 0).
  direction = glm::dot(drag, drag) > 0.0f ? glm::normalize(drag) : glm::vec3(0.0f);
}

void DirectionInput::EndTouch() {
  direction = glm::vec3(0.0f);
  isTouching = false;
}

glm::vec3 DirectionInput::PointerPosition() const {
  const engine::Input& input = gameObject().engine().input();
  const glm::vec2 pixels = input.TouchCount() > 0 ? input.GetTouch(0).position : input.MousePosition();
  return {pixels, 0.0f};
}
