#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
using detail::ToBt;
using detail::ToGlm;

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() { ReleaseShape(); }

void RigidBody::OnEnable() { Physics(*this).AddBody(*this); }
void RigidBody::OnDisable() { Physics(*this).ParkBody(*this); }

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
  body_.reset();
}

void RigidBody::Build() {
  for (const auto& c : gameObject().Components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    if (collider && !collider->isTrigger) {
      collider_ = collider;
      collider->shapedBody_ = this;
      break;
    }
  }
  if (!collider_) {
    Log::Error("rigid body on " + gameObject().name + " has no solid collider; it takes no part in physics");
    return;
  }
  btCollisionShape& shape = collider_->Shape();
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape);
  body_ = std::make_unique<btRigidBody>(info);
  body_->setUserPointer(collider_);
  body_->setFriction(friction);
  // Driven bodies get a velocity change every frame; a sleeping body would ignore it.
  body_->setActivationState(DISABLE_DEACTIVATION);
  // Gravity is ours to set per body (see ApplyMass), not the world's at insertion.
  body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  ApplyMass();
}

void RigidBody::ApplyMass() {
  btVector3 inertia(0, 0, 0);
  const float effectiveMass = isKinematic ? 0.0f : mass;
  if (effectiveMass > 0.0f && !freezeRotation) collider_->Shape().calculateLocalInertia(effectiveMass, inertia);
  body_->setMassProps(effectiveMass, inertia);
  const PhysicsSettings& settings = Physics(*this).Settings();
  const btVector3 turning = settings.flatArena ? btVector3(0, 1, 0) : btVector3(1, 1, 1);
  body_->setAngularFactor(freezeRotation ? btVector3(0, 0, 0) : turning);
  // A body that cannot turn has no gyroscopic impulse for the solver to work out.
  const int gyroscopic = BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  body_->setFlags(freezeRotation ? body_->getFlags() & ~gyroscopic : body_->getFlags() | gyroscopic);
  body_->setLinearFactor(settings.flatArena ? btVector3(1, 0, 1) : btVector3(1, 1, 1));
  body_->setDamping(drag, 0.0f);
  if (isKinematic) body_->setCollisionFlags(body_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  body_->updateInertiaTensor();
  // Bullet keeps gravity as a force scaled by mass; a new mass needs it set again.
  const bool falls = useGravity && !settings.flatArena;
  body_->setGravity(falls ? ToBt(settings.gravity) : btVector3(0, 0, 0));
}

void RigidBody::SetMass(float newMass) {
  mass = newMass;
  if (body_) ApplyMass();
}

glm::vec3 RigidBody::Velocity() const { return body_ ? ToGlm(body_->getLinearVelocity()) : glm::vec3(0.0f); }

void RigidBody::SetVelocity(const glm::vec3& velocity) {
  if (!body_) return;
  const bool flat = Physics(*this).Settings().flatArena;
  body_->setLinearVelocity(ToBt(flat ? glm::vec3(velocity.x, 0.0f, velocity.z) : velocity));
}

}  // namespace engine
