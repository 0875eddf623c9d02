#include "engine/physics/Collider.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {
namespace {
// How far a box of these half extents along its own axes reaches down once turned by rotation.
float BoxExtentBelow(const glm::quat& rotation, const glm::vec3& halfExtents) {
  const glm::mat3 turn = glm::mat3_cast(rotation);
  return std::abs(turn[0].y) * halfExtents.x + std::abs(turn[1].y) * halfExtents.y +
         std::abs(turn[2].y) * halfExtents.z;
}
}  // namespace

Collider::Collider() = default;
// The last guard: a collider destroyed without its hooks (never woken) still leaves the world.
Collider::~Collider() { LeaveWorld(); }

void Collider::OnEnable() { Physics(*this).AddCollider(*this); }
void Collider::OnDisable() { Physics(*this).RemoveCollider(*this); }
// Destroyed while queued or switched off, OnDisable may not come; the world must forget it all the same.
void Collider::OnDestroy() { LeaveWorld(); }

void Collider::LeaveWorld() {
  // The body's library object uses this collider's shape, which goes with it.
  if (shapedBody_) shapedBody_->ReleaseShape();
  if (world_) world_->RemoveCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
  RigidBody* body = gameObject().GetComponent<RigidBody>();
  return body && body->ShapeCollider() == this ? body : nullptr;
}

glm::vec3 Collider::WorldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::WorldRadius() const {
  const glm::vec3 s = glm::abs(transform().LossyScale());
  return radius * std::max({s.x, s.y, s.z});
}

ShapeSpec SphereCollider::Spec() const { return {.kind = ShapeKind::Sphere, .radius = radius}; }

float SphereCollider::ExtentBelowCenter(const glm::quat&, const glm::vec3& scale) const {
  const glm::vec3 s = glm::abs(scale);
  return radius * std::max({s.x, s.y, s.z});
}

bool SphereCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const float reach = WorldRadius() + sphereRadius;
  const glm::vec3 d = WorldCenter() - sphereCenter;
  return glm::dot(d, d) <= reach * reach;
}

ShapeSpec CapsuleCollider::Spec() const {
  return {.kind = ShapeKind::Capsule, .radius = radius, .height = height, .direction = direction};
}

float CapsuleCollider::ExtentBelowCenter(const glm::quat& rotation, const glm::vec3& scale) const {
  // The box around the capsule as Bullet bounds it: the radius scaled along the axis two after the
  // capsule's, the straight part along its own.
  const glm::vec3 s = glm::abs(scale);
  const int axis = std::clamp(direction, 0, 2);
  const float r = radius * s[(axis + 2) % 3];
  glm::vec3 half(r);
  half[axis] = r + std::max(0.0f, height * 0.5f - radius) * s[axis];
  return BoxExtentBelow(rotation, half);
}

bool CapsuleCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const glm::vec3 s = glm::abs(transform().LossyScale());
  const int axis = std::clamp(direction, 0, 2);
  const float axisScale = s[axis];
  const float radiusScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = radius * radiusScale;
  const float half = std::max(0.0f, height * 0.5f * axisScale - r);
  glm::vec3 localAxis(0.0f);
  localAxis[axis] = 1.0f;
  const glm::vec3 worldAxis = transform().Rotation() * localAxis;
  const glm::vec3 c = WorldCenter();
  const float t = std::clamp(glm::dot(sphereCenter - c, worldAxis), -half, half);
  const glm::vec3 closest = c + worldAxis * t;
  const float reach = r + sphereRadius;
  const glm::vec3 d = sphereCenter - closest;
  return glm::dot(d, d) <= reach * reach;
}

ShapeSpec BoxCollider::Spec() const { return {.kind = ShapeKind::Box, .size = size}; }

float BoxCollider::ExtentBelowCenter(const glm::quat& rotation, const glm::vec3& scale) const {
  return BoxExtentBelow(rotation, size * 0.5f * glm::abs(scale));
}

bool BoxCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const glm::vec3 halfExtents = size * 0.5f * glm::abs(transform().LossyScale());
  const glm::quat rotation = transform().Rotation();
  const glm::vec3 local = glm::inverse(rotation) * (sphereCenter - WorldCenter());
  const glm::vec3 closest = glm::clamp(local, -halfExtents, halfExtents);
  const glm::vec3 d = local - closest;
  return glm::dot(d, d) <= sphereRadius * sphereRadius;
}

ShapeSpec PlaneCollider::Spec() const { return {.kind = ShapeKind::Plane}; }

float PlaneCollider::ExtentBelowCenter(const glm::quat&, const glm::vec3&) const { return 0.0f; }

bool PlaneCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const glm::vec3 up = transform().Up();
  return glm::dot(sphereCenter - WorldCenter(), up) <= sphereRadius;
}

}  // namespace engine
