#pragma once
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

namespace atlasgen {

/// A filled region as a signed distance in pixels: negative inside, positive outside.
using Shape = std::function<float(glm::vec2)>;

Shape Circle(glm::vec2 center, float radius);
/// An axis-aligned ellipse; the distance is a first-order estimate, exact enough for a 1 px edge.
Shape Ellipse(glm::vec2 center, glm::vec2 radii);
Shape RoundBox(glm::vec2 center, glm::vec2 half, float radius);
/// A stroke from a to b whose radius runs from ra to rb.
Shape Capsule(glm::vec2 a, glm::vec2 b, float ra, float rb);
/// Any simple polygon, its corners rounded by `rounding` (which also grows it by that much).
Shape Polygon(std::vector<glm::vec2> points, float rounding = 0);
/// A star of `points` tips around center.
Shape Star(glm::vec2 center, int points, float outer, float inner);
/// Everything above the line y = limit (image rows grow downwards).
Shape Above(float limit);

Shape Union(std::vector<Shape> shapes);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape from, Shape cut);
/// The shape's edge as a band of that width.
Shape Outline(Shape shape, float width);
Shape Grow(Shape shape, float by);
Shape Moved(Shape shape, glm::vec2 by);

}  // namespace atlasgen
