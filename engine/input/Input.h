#pragma once
// Touches and mouse as the game reads them once per frame. The desktop shell, the autopilot and
// tests feed raw presses, moves and releases; BeginFrame turns them into this frame's phases.
#include <glm/glm.hpp>

#include <array>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left, y up
};

/// One raw input call as the window, a pilot or a replay feeds it.
struct InputEvent {
  enum class Kind { Press, Move, Release, Cancel, MousePosition, MouseButton };
  Kind kind = Kind::Press;
  int id = 0;                // the finger, or the mouse button
  glm::vec2 position{0.0f};  // Press, Move and MousePosition
  bool down = false;         // MouseButton
  bool operator==(const InputEvent&) const = default;
};

/// Hears every raw input call before it takes effect (a recording of the run).
class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void OnInput(const InputEvent& event) = 0;
};

/// A mouse button as the UI reads it, whether or not the UI has claimed it.
struct MouseButtonState {
  bool held = false;
  bool down = false;
  bool up = false;
};

class Input {
 public:
  static constexpr int kMouseButtons = 3;

  /// When false only the first finger down is reported; fingers pressed while it is down are ignored.
  bool multiTouchEnabled = true;

  /// Touches of this frame that no widget has claimed (what gameplay steers by).
  int TouchCount() const { return static_cast<int>(frameTouches_.size()); }
  /// The touch at index this frame; for an index out of range an empty touch (finger -1, canceled, at
  /// the origin) with an error line.
  Touch GetTouch(int index) const;
  glm::vec2 MousePosition() const { return mousePosition_; }
  /// Mouse buttons as gameplay sees them: false while a widget holds the button.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;

  void PressTouch(int fingerId, glm::vec2 position) { Feed({InputEvent::Kind::Press, fingerId, position}); }
  void MoveTouch(int fingerId, glm::vec2 position) { Feed({InputEvent::Kind::Move, fingerId, position}); }
  void ReleaseTouch(int fingerId, bool canceled = false) {
    Feed({canceled ? InputEvent::Kind::Cancel : InputEvent::Kind::Release, fingerId});
  }
  void SetMousePosition(glm::vec2 position) { Feed({InputEvent::Kind::MousePosition, 0, position}); }
  void SetMouseButton(int button, bool down) { Feed({InputEvent::Kind::MouseButton, button, {}, down}); }
  /// The one door of the raw calls above: told to the listener, then applied; dropped while sealed.
  void Feed(const InputEvent& event);
  /// Applies a recorded call, sealed or not, and tells no listener.
  void Replay(const InputEvent& event) { Apply(event); }
  /// The one listener of every fed call from now on; null for none.
  void SetListener(InputListener* listener) { listener_ = listener; }
  /// While sealed, fed calls are dropped: a replay in the window must not feel the window's mouse.
  void Seal(bool sealed) { sealed_ = sealed; }

  /// Every touch of this frame, claimed ones included; the UI dispatcher reads these.
  const std::vector<Touch>& AllTouches() const { return allTouches_; }
  /// Hides a finger from TouchCount/GetTouch until it lifts: a press that landed on a widget.
  void ClaimTouch(int fingerId);
  /// Hides a mouse button from the GetMouseButton* calls until it is released.
  void ClaimMouseButton(int button);
  MouseButtonState RawMouseButton(int button) const;

  /// Fixes the phases seen during the coming frame; called by the main loop.
  void BeginFrame();

 private:
  struct Finger {
    int id = 0;
    glm::vec2 position{0.0f};
    bool pressed = false;   // went down since the last frame
    bool moved = false;     // moved since the last frame
    bool released = false;  // went up since the last frame
    bool canceled = false;
    bool endReported = false;
    bool claimed = false;
  };
  Finger* FindFinger(int id);
  void Apply(const InputEvent& event);
  void Press(int fingerId, glm::vec2 position);
  void Move(int fingerId, glm::vec2 position);
  void Release(int fingerId, bool canceled);
  void SetButton(int button, bool down);

  std::vector<Finger> fingers_;
  std::vector<Touch> allTouches_;
  std::vector<Touch> frameTouches_;
  glm::vec2 mousePosition_{0.0f};
  std::array<bool, kMouseButtons> mouseHeld_{};
  std::array<bool, kMouseButtons> mouseWasHeld_{};
  std::array<bool, kMouseButtons> mouseDown_{};
  std::array<bool, kMouseButtons> mouseUp_{};
  std::array<bool, kMouseButtons> mousePressedSince_{};
  std::array<bool, kMouseButtons> mouseReleasedSince_{};
  std::array<bool, kMouseButtons> mouseClaimed_{};
  InputListener* listener_ = nullptr;
  bool sealed_ = false;
};

}  // namespace engine
