#pragma once
#include <glm/glm.hpp>

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class RigidBody;
class PhysicsWorld;

/// A collision shape on an object. On an object with a RigidBody, the first solid (non-trigger)
/// collider is that body's shape; otherwise a solid collider is static. Triggers overlap without
/// pushing and follow their object.
class Collider : public Component {
 public:
  /// Read when the collider enters the world; set it before enabling.
  bool isTrigger = false;
  glm::vec3 center{0.0f};

  Collider();
  ~Collider() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnDestroy() override;

  /// The body this collider shapes, if any.
  RigidBody* attachedRigidbody() const;
  /// The collider's place in its world's contact order; 0 until it first enters the world.
  uint32_t PhysicsId() const { return physicsId_; }
  /// The collision shape, scaled to the object's world scale; built on first use.
  btCollisionShape& Shape();
  /// The world-space centre of the shape.
  glm::vec3 WorldCenter() const;
  /// Whether a world-space sphere touches this collider's shape.
  virtual bool TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const = 0;
  /// The component a query that finds this collider is after, as set by that component (which clears
  /// it as it goes): callers reach it without searching the object's components per hit.
  Component* QueryTarget() const { return queryTarget_; }
  void SetQueryTarget(Component* target) { queryTarget_ = target; }

 protected:
  virtual std::unique_ptr<btCollisionShape> MakeShape() const = 0;

 private:
  friend class PhysicsWorld;
  friend class RigidBody;
  void ApplyScale(const glm::vec3& scale);
  /// Takes the collider, and the body it shapes, out of the world; safe to call again.
  void LeaveWorld();

  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> object_;  // own object: static solids and triggers only
  glm::vec3 lastScale_{1.0f};
  PhysicsWorld* world_ = nullptr;    // the world listing it, while it is listed
  RigidBody* shapedBody_ = nullptr;  // the body using shape_; each side clears this as it goes
  Component* queryTarget_ = nullptr;
  int worldIndex_ = -1;                  // place in the world's static, trigger or parked list
  uint32_t physicsId_ = 0;               // names the collider in contact pairs; never reused
  bool listedAsTrigger_ = false;         // which world list holds it; isTrigger may change meanwhile
  bool parked_ = false;                  // kept in Bullet's world, out of play (switched off)
  uint64_t enteredAtStep_ = UINT64_MAX;  // the world's step count when it last entered afresh
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  /// The radius after the object's largest scale axis.
  float WorldRadius() const;
  bool TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape() const override;
};

/// A capsule along its object's x (0), y (1) or z (2) axis; height includes both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
  bool TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape() const override;
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  bool TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape() const override;
};

/// An endless flat floor through its object's position, facing the object's up axis; far cheaper
/// than a box for bodies resting on it.
class PlaneCollider : public Collider {
 public:
  bool TouchesSphere(const glm::vec3& sphereCenter, float sphereRadius) const override;

 protected:
  std::unique_ptr<btCollisionShape> MakeShape() const override;
};

/// The contact a solid collider's object hears about in OnCollisionEnter. The references turn null
/// when a handler destroys the other side, so later handlers of the same contact can check them.
struct Collision {
  Ref<Collider> collider;  // the other collider
  Ref<GameObject> gameObject;
  Ref<RigidBody> rigidbody;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
};

}  // namespace engine
