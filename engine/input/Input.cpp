#include "engine/input/Input.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"

namespace engine {

Touch Input::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) {
    Log::Error("touch " + std::to_string(index) + " asked for; " + std::to_string(TouchCount()) + " this frame");
    return {-1, TouchPhase::Canceled, {0.0f, 0.0f}};
  }
  return frameTouches_[static_cast<size_t>(index)];
}

Input::Finger* Input::FindFinger(int id) {
  for (auto& f : fingers_) {
    if (f.id == id && !f.released) return &f;
  }
  return nullptr;
}

void Input::Feed(const InputEvent& event) {
  if (sealed_) return;
  if (listener_) listener_->OnInput(event);
  Apply(event);
}

void Input::Apply(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::Press:
      return Press(event.id, event.position);
    case InputEvent::Kind::Move:
      return Move(event.id, event.position);
    case InputEvent::Kind::Release:
    case InputEvent::Kind::Cancel:
      return Release(event.id, event.kind == InputEvent::Kind::Cancel);
    case InputEvent::Kind::MousePosition:
      mousePosition_ = event.position;
      return;
    case InputEvent::Kind::MouseButton:
      return SetButton(event.id, event.down);
  }
}

void Input::Press(int fingerId, glm::vec2 position) {
  if (FindFinger(fingerId)) return;
  // A finger that was never reported must not surface later, when the first one lifts.
  if (!multiTouchEnabled &&
      std::any_of(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.released; })) {
    return;
  }
  Finger f;
  f.id = fingerId;
  f.position = position;
  f.pressed = true;
  fingers_.push_back(f);
}

void Input::Move(int fingerId, glm::vec2 position) {
  Finger* f = FindFinger(fingerId);
  if (!f || f->position == position) return;
  f->position = position;
  f->moved = true;
}

void Input::Release(int fingerId, bool canceled) {
  Finger* f = FindFinger(fingerId);
  if (!f) return;
  f->released = true;
  f->canceled = canceled;
}

void Input::SetButton(int button, bool down) {
  if (button < 0 || button >= kMouseButtons) return;
  if (down && !mouseHeld_[button]) mousePressedSince_[button] = true;
  if (!down && mouseHeld_[button]) mouseReleasedSince_[button] = true;
  mouseHeld_[button] = down;
}

MouseButtonState Input::RawMouseButton(int button) const {
  if (button < 0 || button >= kMouseButtons) return {};
  return {mouseWasHeld_[button] || mouseDown_[button], mouseDown_[button], mouseUp_[button]};
}

bool Input::GetMouseButton(int button) const { return RawMouseButton(button).held && !mouseClaimed_[button]; }
bool Input::GetMouseButtonDown(int button) const { return RawMouseButton(button).down && !mouseClaimed_[button]; }
bool Input::GetMouseButtonUp(int button) const { return RawMouseButton(button).up && !mouseClaimed_[button]; }

void Input::ClaimMouseButton(int button) {
  if (button >= 0 && button < kMouseButtons) mouseClaimed_[button] = true;
}

void Input::ClaimTouch(int fingerId) {
  for (auto& f : fingers_) {
    // A finger pressed again since this frame began is a new touch, not the one reported.
    if (f.id == fingerId && !f.pressed) f.claimed = true;
  }
  std::erase_if(frameTouches_, [fingerId](const Touch& t) { return t.fingerId == fingerId; });
}

void Input::BeginFrame() {
  // Fingers whose end was reported last frame are gone now.
  std::erase_if(fingers_, [](const Finger& f) { return f.endReported; });
  allTouches_.clear();
  frameTouches_.clear();
  for (auto& f : fingers_) {
    Touch t{f.id, TouchPhase::Stationary, f.position};
    if (f.pressed) {
      // A press and release within one frame still shows the press first; the end comes next frame.
      t.phase = TouchPhase::Began;
      f.pressed = false;
    } else if (f.released) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      f.endReported = true;
    } else if (f.moved) {
      t.phase = TouchPhase::Moved;
    }
    f.moved = false;
    allTouches_.push_back(t);
    if (!f.claimed) frameTouches_.push_back(t);
    if (!multiTouchEnabled) break;
  }
  for (int b = 0; b < kMouseButtons; ++b) {
    // A claim lasts through the frame that reports the release.
    if (mouseUp_[b] || !mouseWasHeld_[b]) mouseClaimed_[b] = false;
    // Held, then released and pressed again since: this frame ends the first press and the next one
    // begins the second, so no reader sees the new press before the old one's end.
    const bool pressAgain = mouseWasHeld_[b] && mouseReleasedSince_[b] && mousePressedSince_[b];
    mouseDown_[b] = mousePressedSince_[b] && !pressAgain;
    mouseUp_[b] = mouseReleasedSince_[b];
    mouseWasHeld_[b] = mouseHeld_[b] && !pressAgain;
    mousePressedSince_[b] = pressAgain;
    mouseReleasedSince_[b] = pressAgain && !mouseHeld_[b];
  }
}

}  // namespace engine
