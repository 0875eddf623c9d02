#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Frustum.h"

TEST(FrustumTest, SpheresOutsideAnyPlaneAreNotSeen) {
  // A camera at the origin looking down -z, 60 degrees tall, square, from 1 to 100.
  const glm::mat4 viewProjection = glm::perspective(glm::radians(60.0f), 1.0f, 1.0f, 100.0f);
  const engine::Frustum view(viewProjection);
  const struct {
    glm::vec3 centre;
    float radius;
    bool seen;
  } cases[] = {
      {{0, 0, -10}, 1, true},      // straight ahead
      {{0, 0, 10}, 1, false},      // behind
      {{0, 0, -0.2f}, 1, true},    // across the near plane
      {{0, 0, -150}, 1, false},    // past the far plane
      {{0, 0, -100.5f}, 1, true},  // touching the far plane
      {{20, 0, -10}, 1, false},    // right, beyond the 30-degree half angle
      {{-20, 0, -10}, 1, false},   // left
      {{0, 20, -10}, 1, false},    // above
      {{0, -20, -10}, 1, false},   // below
      {{6.5f, 0, -10}, 2, true},   // just outside the edge, but its radius reaches in
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view.MaySee(c.centre, c.radius), c.seen) << c.centre.x << "," << c.centre.y << "," << c.centre.z;
  }
}
