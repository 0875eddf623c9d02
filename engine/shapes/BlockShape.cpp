#include "engine/shapes/BlockShape.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// Where the corner s (each part -1 or 1) of the box meets the face across `axis`: on that face, the
// bevel in from both of its other edges.
BlockVertex OnFace(glm::vec3 s, int axis, glm::vec3 normal) {
  glm::vec3 inset = -s;
  inset[axis] = 0.0f;
  return {s, inset, normal};
}

// Adds the triangle facing out along its normal, whatever order its corners came in.
void Triangle(std::vector<BlockVertex>& out, BlockVertex a, BlockVertex b, BlockVertex c) {
  const auto at = [](const BlockVertex& v) { return v.corner + v.inset * 0.25f; };
  if (glm::dot(glm::cross(at(b) - at(a), at(c) - at(a)), a.normal) < 0.0f) std::swap(b, c);
  out.insert(out.end(), {a, b, c});
}

// A quad given as a loop of four corners.
void Quad(std::vector<BlockVertex>& out, const std::array<BlockVertex, 4>& q) {
  Triangle(out, q[0], q[1], q[2]);
  Triangle(out, q[0], q[2], q[3]);
}

}  // namespace

std::vector<BlockVertex> BevelledBlock() {
  std::vector<BlockVertex> out;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float side : {-1.0f, 1.0f}) {
      glm::vec3 n(0.0f);
      n[axis] = side;
      // The face's own four corners, in a loop.
      std::array<BlockVertex, 4> face;
      const std::array<glm::vec2, 4> loop{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
      for (int k = 0; k < 4; ++k) {
        glm::vec3 s(0.0f);
        s[axis] = side;
        s[u] = loop[k].x;
        s[v] = loop[k].y;
        face[k] = OnFace(s, axis, n);
      }
      Quad(out, face);
    }
  }
  // Edge strips: along each axis, the four edges where the faces across the other two axes meet.
  for (int along = 0; along < 3; ++along) {
    const int a = (along + 1) % 3, b = (along + 2) % 3;
    for (float sa : {-1.0f, 1.0f}) {
      for (float sb : {-1.0f, 1.0f}) {
        glm::vec3 s(0.0f), n(0.0f);
        s[a] = n[a] = sa;
        s[b] = n[b] = sb;
        n = glm::normalize(n);
        glm::vec3 low = s, high = s;
        low[along] = -1.0f;
        high[along] = 1.0f;
        Quad(out, {OnFace(low, a, n), OnFace(high, a, n), OnFace(high, b, n), OnFace(low, b, n)});
      }
    }
  }
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      for (float sz : {-1.0f, 1.0f}) {
        const glm::vec3 s(sx, sy, sz);
        const glm::vec3 n = glm::normalize(s);
        Triangle(out, OnFace(s, 0, n), OnFace(s, 1, n), OnFace(s, 2, n));
      }
    }
  }
  return out;
}

}  // namespace engine
