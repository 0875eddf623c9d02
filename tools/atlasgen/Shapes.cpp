/*
 * Builds shapes as functions from a point to a signed distance, which Picture samples once per
 * pixel. Each one captures its inputs by value, so it can outlive the call that made it. Combined
 * shapes call their parts and merge the distances by minimum, maximum or a change of sign, and so
 * nest freely.
 */
#include "atlasgen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

namespace atlasgen {

Shape Circle(glm::vec2 center, float radius) {
  return [=](glm::vec2 p) { return glm::length(p - center) - radius; };
}

Shape Ellipse(glm::vec2 center, glm::vec2 radii) {
  return [=](glm::vec2 p) {
    const glm::vec2 q = (p - center) / radii;
    const float k = glm::length(q);
    const float slope = glm::length(q / radii);
    // At the centre the slope is zero and cannot divide, so the shorter radius stands in as the
    // depth.
    if (slope < 1e-6f) return -std::min(radii.x, radii.y);
    // k is 1 on the edge; dividing k - 1 by its gradient, slope / k, turns it into approximate
    // pixels.
    return (k - 1.0f) * k / slope;
  };
}

Shape RoundBox(glm::vec2 center, glm::vec2 half, float radius) {
  return [=](glm::vec2 p) {
    // The box shrinks by the radius and gets it back in the distance, so `half` stays the full
    // extent, corners included.
    const glm::vec2 q = glm::abs(p - center) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
  };
}

Shape Capsule(glm::vec2 a, glm::vec2 b, float ra, float rb) {
  return [=](glm::vec2 p) {
    const glm::vec2 ab = b - a;
    // The floor on the divisor lets a and b coincide, which gives a circle of radius ra.
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t)) - (ra + (rb - ra) * t);
  };
}

Shape Polygon(std::vector<glm::vec2> v, float rounding) {
  return [v = std::move(v), rounding](glm::vec2 p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    // j trails i and starts at the last corner, which closes the outline. Neighbouring corners
    // must differ, as the edge's squared length is a divisor.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const glm::vec2 e = v[j] - v[i];
      const glm::vec2 w = p - v[i];
      const glm::vec2 nearest = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
      d = std::min(d, glm::dot(nearest, nearest));
      // Counts the edges crossed by a horizontal line from p, flipping the sign at each. One end
      // is inclusive and the other not, so a corner shared by two edges is not counted twice.
      // Either winding works.
      const bool up = p.y >= v[i].y, down = p.y<v[j].y, left = e.x * w.y> e.y * w.x;
      if ((up && down && left) || (!up && !down && !left)) sign = -sign;
    }
    return sign * std::sqrt(d) - rounding;
  };
}

Shape Star(glm::vec2 center, int points, float outer, float inner) {
  std::vector<glm::vec2> corners;
  for (int i = 0; i < points * 2; ++i) {
    // Corners alternate between tip and notch, starting straight up: 5 points give ten corners, 36
    // degrees apart.
    const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(points);
    const float r = i % 2 == 0 ? outer : inner;
    corners.push_back(center + glm::vec2(std::sin(angle), -std::cos(angle)) * r);
  }
  return Polygon(std::move(corners));
}

Shape Above(float limit) {
  return [=](glm::vec2 p) { return p.y - limit; };
}

Shape Union(std::vector<Shape> shapes) {
  return [shapes = std::move(shapes)](glm::vec2 p) {
    // An empty list keeps this large distance, so it covers nothing.
    float d = 1e9f;
    for (const Shape& s : shapes) d = std::min(d, s(p));
    return d;
  };
}

Shape Intersect(Shape a, Shape b) {
  return [=](glm::vec2 p) { return std::max(a(p), b(p)); };
}

Shape Subtract(Shape from, Shape cut) {
  // Negating the distance swaps the inside and outside of `cut`.
  return [=](glm::vec2 p) { return std::max(from(p), -cut(p)); };
}

Shape Outline(Shape shape, float width) {
  return [=](glm::vec2 p) { return std::abs(shape(p)) - width * 0.5f; };
}

Shape Grow(Shape shape, float by) {
  return [=](glm::vec2 p) { return shape(p) - by; };
}

Shape Moved(Shape shape, glm::vec2 by) {
  // Sampling at p - by shifts the shape itself by +by.
  return [=](glm::vec2 p) { return shape(p - by); };
}

}  // namespace atlasgen
