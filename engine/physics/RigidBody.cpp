#include "engine/physics/RigidBody.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBackend.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() { ReleaseShape(); }

void RigidBody::OnEnable() { Physics(*this).AddBody(*this); }
void RigidBody::OnDisable() { Physics(*this).RemoveBody(*this); }

void RigidBody::OnDestroy() {
  Collider* shape = collider_;
  ReleaseShape();
  // Without its body the collider is a static one again (unless its object goes too: then the
  // world skips it while this body is still listed, or its own OnDisable takes it out).
  if (shape && shape->IsActiveAndEnabled()) Physics(*this).AddCollider(*shape);
}

void RigidBody::ReleaseShape() {
  if (world_) world_->RemoveBody(*this);
  if (collider_) collider_->shapedBody_ = nullptr;
  collider_ = nullptr;
  native_.reset();
}

bool RigidBody::FindShape() {
  if (collider_) return true;
  for (const auto& c : gameObject().Components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    if (collider && !collider->isTrigger) {
      collider_ = collider;
      collider->shapedBody_ = this;
      return true;
    }
  }
  Log::Error("rigid body on " + gameObject().name + " has no solid collider; it takes no part in physics");
  return false;
}

void RigidBody::SetMass(float newMass) {
  mass = newMass;
  if (collider_) Physics(*this).ApplyMass(*this);
}

// The world listing the body is at hand; the engine's service table only when it is out.
glm::vec3 RigidBody::Velocity() const { return (world_ ? *world_ : Physics(*this)).VelocityOf(*this); }

void RigidBody::SetVelocity(const glm::vec3& velocity) {
  (world_ ? *world_ : Physics(*this)).SetVelocityOf(*this, velocity);
}

}  // namespace engine
