/*
 * Combines a camera's transform and lens into one matrix, and works out the pixel scale from which
 * sizes on screen can be judged.
 */
#include "engine/render/SceneView.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

// Both screen sizes must be above zero, as the height divides the aspect. The view matrix applies
// right to left: move the eye to the origin, undo its rotation, then flip z.
SceneView SceneView::Of(const Camera& camera, int screenWidth, int screenHeight) {
  const Transform& t = camera.transform();
  // The scene's view space looks down +z; OpenGL's looks down -z.
  const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
                         glm::mat4_cast(glm::inverse(t.Rotation())) * glm::translate(glm::mat4(1.0f), -t.Position());
  const float aspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  const float size = camera.orthographicSize;
  const glm::mat4 projection =
      camera.orthographic
          ? glm::ortho(-size * aspect, size * aspect, -size, size, camera.nearClipPlane, camera.farClipPlane)
          : glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClipPlane, camera.farClipPlane);
  SceneView result;
  result.viewProjection = projection * view;
  result.eye = t.Position();
  result.orthographic = camera.orthographic;
  const float height = static_cast<float>(screenHeight);
  // At 1080 pixels high, a 90 degree field of view gives 540 at distance one; an orthographic size
  // of 10 gives 54.
  result.pixelsPerUnit = camera.orthographic ? height / (2.0f * size)
                                             : height / (2.0f * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
  return result;
}

}  // namespace engine
