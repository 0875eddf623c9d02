#include "engine/shapes/MeshBuilder.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <utility>

namespace engine {
namespace {

constexpr float kBellyBelow = -0.3f;  // normals steeper down than this take the belly tone

// Two unit vectors square to axis and to each other.
void Basis(glm::vec3 axis, glm::vec3& u, glm::vec3& v) {
  const glm::vec3 helper = std::abs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  u = glm::normalize(glm::cross(helper, axis));
  v = glm::cross(axis, u);
}

}  // namespace

void MeshBuilder::Add(glm::vec3 position, glm::vec3 normal, const PartStyle& style) {
  ColorSlot slot = style.slot;
  if (style.belly && normal.y < kBellyBelow) slot = ColorSlot::Belly;
  mesh_.vertices.push_back({position + glm::vec3(0.0f, raise_, 0.0f), normal, static_cast<float>(slot),
                            static_cast<float>(style.limb), style.hip + glm::vec2(raise_, 0.0f)});
}

void MeshBuilder::Stitch(uint16_t first, int rings, int n) {
  const auto at = [first, n](int ring, int k) { return static_cast<uint16_t>(first + 1 + ring * n + (k % n)); };
  const auto south = first;
  const auto north = static_cast<uint16_t>(first + 1 + rings * n);
  auto& out = mesh_.indices;
  for (int k = 0; k < n; ++k) {
    out.insert(out.end(), {south, at(0, k + 1), at(0, k)});
    for (int ring = 0; ring + 1 < rings; ++ring) {
      out.insert(out.end(), {at(ring, k), at(ring, k + 1), at(ring + 1, k + 1)});
      out.insert(out.end(), {at(ring, k), at(ring + 1, k + 1), at(ring + 1, k)});
    }
    out.insert(out.end(), {at(rings - 1, k), at(rings - 1, k + 1), north});
  }
}

void MeshBuilder::Ellipsoid(glm::vec3 centre, glm::vec3 radii, const PartStyle& style, float pitch, float roll) {
  if (style.fine && detail_ != Detail::Near) return;
  const glm::quat turn =
      glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1)) * glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
  const int n = RoundSegments();
  const int rings = RoundRings();
  const auto first = static_cast<uint16_t>(mesh_.vertices.size());
  // From the bottom pole up: unit-sphere points stretched by the radii; normals by their inverse.
  const auto point = [&](float latitude, float longitude) {
    const glm::vec3 unit(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                         std::cos(latitude) * std::cos(longitude));
    Add(centre + turn * (unit * radii), glm::normalize(turn * (unit / radii)), style);
  };
  constexpr float kPi = 3.14159265f;
  point(-kPi / 2, 0.0f);
  for (int ring = 1; ring <= rings; ++ring) {
    const float latitude = -kPi / 2 + kPi * static_cast<float>(ring) / static_cast<float>(rings + 1);
    for (int k = 0; k < n; ++k) point(latitude, 2.0f * kPi * static_cast<float>(k) / static_cast<float>(n));
  }
  point(kPi / 2, 0.0f);
  Stitch(first, rings, n);
}

void MeshBuilder::Ring(glm::vec3 centre, glm::vec3 u, glm::vec3 v, float r, glm::vec3 axis, float along, int n,
                       const PartStyle& style) {
  for (int k = 0; k < n; ++k) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(n);
    const glm::vec3 out = std::cos(a) * u + std::sin(a) * v;
    Add(centre + out * r, glm::normalize(out * std::sqrt(1.0f - along * along) + axis * along), style);
  }
}

void MeshBuilder::Tube(glm::vec3 a, glm::vec3 b, float ra, float rb, const PartStyle& style) {
  if (style.fine && detail_ != Detail::Near) return;
  if (detail_ == Detail::Tiny) {
    TinyTube(a, b, ra, rb, style);
    return;
  }
  const glm::vec3 axis = glm::normalize(b - a);
  glm::vec3 u, v;
  Basis(axis, u, v);
  const int n = TubeSegments();
  const auto first = static_cast<uint16_t>(mesh_.vertices.size());
  // A tapered side faces partly along the axis, towards the thin end's side.
  const float length = glm::length(b - a);
  const float slope = (ra - rb) / std::sqrt(length * length + (ra - rb) * (ra - rb));
  Add(a - axis * ra, -axis, style);
  // Each end is a rounded cap: one ring part way round it near, none far.
  constexpr float kCap = 0.7071f;
  int rings = 2;
  if (detail_ == Detail::Near) {
    Ring(a - axis * (ra * kCap), u, v, ra * kCap, axis, -kCap, n, style);
    ++rings;
  }
  Ring(a, u, v, ra, axis, slope, n, style);
  Ring(b, u, v, rb, axis, slope, n, style);
  if (detail_ == Detail::Near) {
    Ring(b + axis * (rb * kCap), u, v, rb * kCap, axis, kCap, n, style);
    ++rings;
  }
  Add(b + axis * rb, axis, style);
  Stitch(first, rings, n);
}

void MeshBuilder::TinyTube(glm::vec3 a, glm::vec3 b, float ra, float rb, const PartStyle& style) {
  // A cone from an open ring at the thick end to a point as far out as the thin end's round would
  // reach (feet stay on the ground): the thick ends sit inside the body, and the part is a pixel or
  // two wide at this size.
  if (rb > ra) {
    std::swap(a, b);
    std::swap(ra, rb);
  }
  const glm::vec3 axis = glm::normalize(b - a);
  glm::vec3 u, v;
  Basis(axis, u, v);
  const glm::vec3 tip = b + axis * rb;
  const float slope = ra / std::sqrt(glm::dot(tip - a, tip - a) + ra * ra);
  const auto first = static_cast<uint16_t>(mesh_.vertices.size());
  const int n = TubeSegments();
  Ring(a, u, v, ra, axis, slope, n, style);
  Add(tip, axis, style);
  const auto pole = static_cast<uint16_t>(first + n);
  for (int k = 0; k < n; ++k) {
    mesh_.indices.insert(mesh_.indices.end(),
                         {static_cast<uint16_t>(first + k), static_cast<uint16_t>(first + (k + 1) % n), pole});
  }
}

}  // namespace engine
