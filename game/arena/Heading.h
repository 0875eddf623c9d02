#pragma once
// Headings in the x-z plane: a positive angle turns world forward (+z) toward +x.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace heading {

inline constexpr glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};

/// v scaled to length 1; the zero vector stays zero.
inline glm::vec3 UnitOrZero(const glm::vec3& v) {
  const float lengthSquared = glm::dot(v, v);
  return lengthSquared > 0.0f ? v / std::sqrt(lengthSquared) : glm::vec3(0.0f);
}

/// Signed angle in degrees (-180 to 180) from world forward to v about world up; 0 for the zero vector.
inline float SignedAngleFromForward(const glm::vec3& v) {
  if (v.x == 0.0f && v.z == 0.0f) return 0.0f;
  return glm::degrees(std::atan2(v.x, v.z));
}

/// World forward turned by degrees about world up: (sin h, 0, cos h).
inline glm::vec3 TurnedForward(float degrees) {
  const float h = glm::radians(degrees);
  return {std::sin(h), 0.0f, std::cos(h)};
}

/// v turned by degrees about world up.
inline glm::vec3 TurnedAboutUp(const glm::vec3& v, float degrees) {
  return glm::angleAxis(glm::radians(degrees), kWorldUp) * v;
}

}  // namespace heading
