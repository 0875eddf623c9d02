/*
 * Converts between world points and screen pixels, and finds the main camera. A camera enters the
 * engine's CameraList in OnEnable and leaves it in OnDisable or its destructor, and Main searches
 * that list. Both conversions pass through coordinates that run from -1 to 1 across the view,
 * scaled by HalfExtent, so a change to one must be matched in the other.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera/CameraList.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr float kMinFieldOfView = 0.01f;
constexpr float kMaxFieldOfView = 179.0f;
// Depth used instead of zero for a point in the camera's own plane, so the result stays finite.
constexpr float kMinDepth = 1e-6f;

}  // namespace

Camera::~Camera() { Unlist(); }

void Camera::OnEnable() {
  if (listed_) return;
  gameObject().engine().Get<CameraList>().Add(*this);
  listed_ = true;
}

void Camera::OnDisable() { Unlist(); }

void Camera::Unlist() {
  // The destructor calls this again after OnDisable; listed_ turns the second call into nothing.
  if (!listed_) return;
  gameObject().engine().Get<CameraList>().Remove(*this);
  listed_ = false;
}

Camera* Camera::Main(const Engine& engine) {
  const auto* list = engine.Find<CameraList>();
  if (!list) return nullptr;
  for (Camera* camera : list->Enabled()) {
    if (camera->IsActiveAndEnabled() && camera->gameObject().CompareTag("MainCamera")) return camera;
  }
  return nullptr;
}

float Camera::Aspect() const {
  const Screen& screen = gameObject().engine().screen();
  if (screen.width <= 0 || screen.height <= 0) return 1.0f;
  return static_cast<float>(screen.width) / static_cast<float>(screen.height);
}

glm::vec2 Camera::HalfExtent() const {
  if (orthographic) return {orthographicSize * Aspect(), orthographicSize};
  // The clamp keeps the tangent finite and above zero; 90 degrees gives a half height of tan(45
  // degrees) = 1.
  const float fov = std::clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView);
  const float halfHeight = std::tan(glm::radians(fov) * 0.5f);
  return {halfHeight * Aspect(), halfHeight};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const Transform& t = gameObject().transform();
  const glm::vec3 view = glm::inverse(t.Rotation()) * (world - t.Position());
  float depth = orthographic ? 1.0f : view.z;
  if (std::abs(depth) < kMinDepth) depth = depth < 0.0f ? -kMinDepth : kMinDepth;
  // On a 540 by 960 screen with orthographicSize 5, a point 5 units above the centre has ndc.y 1
  // and lands at y 960.
  const glm::vec2 ndc = glm::vec2(view.x, view.y) / (depth * HalfExtent());
  const Screen& screen = gameObject().engine().screen();
  return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(screen.width),
          (ndc.y + 1.0f) * 0.5f * static_cast<float>(screen.height), view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  const Screen& size = gameObject().engine().screen();
  // At least 1, so an empty screen causes no division by zero.
  const float width = static_cast<float>(std::max(size.width, 1));
  const float height = static_cast<float>(std::max(size.height, 1));
  const glm::vec2 ndc(screen.x / width * 2.0f - 1.0f, screen.y / height * 2.0f - 1.0f);
  const glm::vec2 planar = ndc * HalfExtent() * (orthographic ? 1.0f : screen.z);
  const Transform& t = gameObject().transform();
  return t.Position() + t.Rotation() * glm::vec3(planar, screen.z);
}

}  // namespace engine
