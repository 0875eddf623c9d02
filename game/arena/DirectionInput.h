#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
}

/// Turns the first touch into a drag direction, like a joystick centred where the touch began.
class DirectionInput : public engine::Component {
 public:
  /// The scene's drag input, or null when there is none.
  static DirectionInput* Instance() { return instance.Get(); }

  /// While false, input is ignored entirely and the last state stays.
  bool enableTouch = true;
  bool isTouching = false;
  /// Unit drag direction in screen space (x right, y up, z = 0); zero when there is no drag.
  glm::vec3 direction{0.0f};

  void Awake() override;
  void Update() override;

  /// Switches multi-touch off so that only one touch is ever reported, and stores the main camera.
  void Init();
  /// The camera Init stored (the scene's main camera), or null.
  engine::Camera* UiCamera() const { return uiCamera.Get(); }
  void MobileTouchInput();
  /// The same steering from the left mouse button.
  void MouseInput();
  void BeginTouch();
  void MoveTouch();
  void EndTouch();
  bool IsCanTouch() const { return enableTouch; }

 private:
  static inline engine::Ref<DirectionInput> instance;

  /// The first touch's position in pixels, or the mouse's when no touch is down.
  glm::vec3 PointerPosition() const;

  glm::vec3 touchBeginPos{0.0f};
  glm::vec3 touchEndPos{0.0f};
  /// The main camera, for turning touches into world places; no steering rule reads it yet.
  engine::Ref<engine::Camera> uiCamera;
};
