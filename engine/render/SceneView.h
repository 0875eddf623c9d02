#pragma once
#include <glm/glm.hpp>

namespace engine {

class Camera;

/// How the frame's camera sees the world.
struct SceneView {
  glm::mat4 viewProjection{1.0f};
  glm::vec3 eye{0.0f};
  /// Screen pixels one world unit covers at distance one (perspective) or anywhere (orthographic).
  float pixelsPerUnit = 1.0f;
  bool orthographic = false;

  /// The camera's view drawn into a screen of this size.
  static SceneView Of(const Camera& camera, int screenWidth, int screenHeight);
};

}  // namespace engine
