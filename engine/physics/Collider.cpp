/*
 * Gives each collider its Bullet shape and answers sphere-touch tests with plain geometry, without
 * asking Bullet. Enabling and disabling go through the physics world, and destruction takes the
 * collider out of it. Shapes are built unscaled and get the object's scale through ApplyScale,
 * while the touch tests read the transform afresh on each call.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {
using detail::ToBt;

Collider::Collider() = default;
// The last guard: a collider destroyed without its hooks (never woken) still leaves the world.
Collider::~Collider() { LeaveWorld(); }

void Collider::OnEnable() { Physics(*this).AddCollider(*this); }
void Collider::OnDisable() { Physics(*this).ParkCollider(*this); }
// Destroyed while queued or switched off, OnDisable may not come; the world must forget it all the same.
void Collider::OnDestroy() { LeaveWorld(); }

void Collider::LeaveWorld() {
  // The body's Bullet object points at shape_, which goes with this collider.
  if (shapedBody_) shapedBody_->ReleaseShape();
  // RemoveCollider clears world_ as it delists the collider, so the destructor's call after
  // OnDestroy passes this by.
  if (world_) world_->RemoveCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
  RigidBody* body = gameObject().GetComponent<RigidBody>();
  return body && body->ShapeCollider() == this ? body : nullptr;
}

// Radius, height and size are read only while building; later edits to them do not reach an
// existing shape here.
btCollisionShape& Collider::Shape() {
  if (!shape_) {
    shape_ = MakeShape();
    lastScale_ = glm::vec3(1.0f);
    ApplyScale(transform().LossyScale());
  }
  return *shape_;
}

// Keeps the signed scale, because the world compares it with LossyScale to notice a change; Bullet
// gets the absolute one, so mirrored objects keep positive dimensions.
void Collider::ApplyScale(const glm::vec3& scale) {
  lastScale_ = scale;
  if (shape_) shape_->setLocalScaling(ToBt(glm::abs(scale)));
}

glm::vec3 Collider::WorldCenter() const { return transform().TransformPoint(center); }

float SphereCollider::WorldRadius() const {
  const glm::vec3 s = glm::abs(transform().LossyScale());
  return radius * std::max({s.x, s.y, s.z});
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape() const { return std::make_unique<btSphereShape>(radius); }

bool SphereCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const float reach = WorldRadius() + sphereRadius;
  const glm::vec3 d = WorldCenter() - sphereCenter;
  return glm::dot(d, d) <= reach * reach;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape() const {
  // Bullet wants the length without caps: height 2 and radius 0.5 leave 1. A height below the
  // diameter gives 0, a plain sphere.
  const float cylinder = std::max(0.0f, height - 2.0f * radius);
  switch (direction) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    default:
      return std::make_unique<btCapsuleShape>(radius, cylinder);
  }
}

bool CapsuleCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const glm::vec3 s = glm::abs(transform().LossyScale());
  const int axis = std::clamp(direction, 0, 2);
  const float axisScale = s[axis];
  const float radiusScale = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = radius * radiusScale;
  // Half the segment between the cap centres: height 2, radius 0.5 and scale (1, 2, 1) give 2 -
  // 0.5 = 1.5. Stopping at 0 also keeps the clamp below from getting crossed bounds.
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

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape() const {
  return std::make_unique<btBoxShape>(ToBt(size * 0.5f));
}

bool BoxCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const glm::vec3 halfExtents = size * 0.5f * glm::abs(transform().LossyScale());
  const glm::quat rotation = transform().Rotation();
  // Undoes rotation only, since halfExtents already carry the scale. A sphere centre inside the
  // box clamps to itself, so its distance is 0 and it touches.
  const glm::vec3 local = glm::inverse(rotation) * (sphereCenter - WorldCenter());
  const glm::vec3 closest = glm::clamp(local, -halfExtents, halfExtents);
  const glm::vec3 d = local - closest;
  return glm::dot(d, d) <= sphereRadius * sphereRadius;
}

std::unique_ptr<btCollisionShape> PlaneCollider::MakeShape() const {
  return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
}

// The distance is signed, so a sphere wholly below the floor, however deep, still counts as
// touching.
bool PlaneCollider::TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const {
  const glm::vec3 up = transform().Up();
  return glm::dot(sphereCenter - WorldCenter(), up) <= sphereRadius;
}

}  // namespace engine
