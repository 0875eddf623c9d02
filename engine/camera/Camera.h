#pragma once
// Cameras: a perspective or orthographic view along the object's forward axis and the conversions
// between world points and pixels of the engine's screen (origin bottom-left, y up).
// Depends on: core.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Engine;

class Camera : public Component {
 public:
  /// Vertical field of view in degrees.
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  /// An orthographic camera sees orthographicSize world units above and below its centre at any depth.
  bool orthographic = false;
  float orthographicSize = 5.0f;

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

  /// The first enabled camera of the engine on an active object tagged "MainCamera", or null.
  static Camera* Main(const Engine& engine);

  /// The screen pixel of a world point; z is its depth along the view axis (negative behind the camera).
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  /// The world point seen at screen pixel (x, y), z world units in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  /// Width over height of the engine's screen.
  float Aspect() const;

 private:
  /// Half the view's width and height at one unit of depth (perspective) or at any depth (orthographic).
  glm::vec2 HalfExtent() const;
  void Unlist();

  bool listed_ = false;
};

}  // namespace engine
