#pragma once
#include <glm/glm.hpp>

#include <array>

namespace engine {

/// The six planes of a camera's view volume, from its view-projection matrix.
class Frustum {
 public:
  explicit Frustum(const glm::mat4& viewProjection);
  /// False only when the sphere lies wholly outside a plane (a sphere near a corner may pass).
  bool MaySee(const glm::vec3& centre, float radius) const;

 private:
  std::array<glm::vec4, 6> planes_;  // normal xyz pointing inside, offset w
};

}  // namespace engine
