// The bevelled block drawn for an obstacle is the collider's box with its edges cut: closed, facing
// out, and exactly as wide, deep and tall as the box.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "engine/shapes/BlockShape.h"

namespace {

glm::vec3 Place(const engine::BlockVertex& v, glm::vec3 half, float bevel) { return v.corner * half + v.inset * bevel; }

struct Sized {
  glm::vec3 half;
  float bevel;
};

const Sized kSizes[] = {{{6, 4, 6}, 1.6f}, {{252, 5, 1}, 0.6f}, {{1, 1, 1}, 1.0f}, {{3, 0.5f, 2}, 0.01f}};

TEST(BlockShape, SpansTheWholeBoxAndNothingOutsideIt) {
  const auto mesh = engine::BevelledBlock();
  for (const Sized& s : kSizes) {
    glm::vec3 low(1e9f), high(-1e9f);
    for (const auto& v : mesh) {
      low = glm::min(low, Place(v, s.half, s.bevel));
      high = glm::max(high, Place(v, s.half, s.bevel));
    }
    EXPECT_EQ(low, -s.half);
    EXPECT_EQ(high, s.half);
  }
}

TEST(BlockShape, EveryTriangleFacesOutAlongItsNormal) {
  const auto mesh = engine::BevelledBlock();
  ASSERT_EQ(mesh.size() % 3, 0u);
  for (const Sized& s : kSizes) {
    for (size_t i = 0; i < mesh.size(); i += 3) {
      const glm::vec3 a = Place(mesh[i], s.half, s.bevel), b = Place(mesh[i + 1], s.half, s.bevel),
                      c = Place(mesh[i + 2], s.half, s.bevel);
      const glm::vec3 facing = glm::cross(b - a, c - a);
      if (glm::length(facing) < 1e-6f) continue;  // squeezed flat where the bevel takes a whole side
      EXPECT_GT(glm::dot(facing, mesh[i].normal), 0.0f) << "triangle " << i / 3;
      // Outward: the normal points away from the centre.
      EXPECT_GT(glm::dot((a + b + c) / 3.0f, mesh[i].normal), 0.0f) << "triangle " << i / 3;
    }
  }
}

TEST(BlockShape, IsClosed) {
  // Every edge is shared by exactly two triangles, walked in opposite directions.
  using Key = std::tuple<float, float, float, float, float, float>;
  std::map<std::pair<Key, Key>, int> edges;
  const auto mesh = engine::BevelledBlock();
  const auto key = [](const engine::BlockVertex& v) {
    return Key{v.corner.x, v.corner.y, v.corner.z, v.inset.x, v.inset.y, v.inset.z};
  };
  for (size_t i = 0; i < mesh.size(); i += 3) {
    for (int k = 0; k < 3; ++k) ++edges[{key(mesh[i + k]), key(mesh[i + (k + 1) % 3])}];
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
  }
}

}  // namespace
