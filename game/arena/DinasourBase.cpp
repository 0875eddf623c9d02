#include "arena/DinasourBase.h"

#include <cmath>

#include "arena/DinasourAnimatorManager.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace {
glm::vec3 UnitOrZero(const glm::vec3& v) {
  const float lengthSquared = glm::dot(v, v);
  return lengthSquared > 0.0f ? v / std::sqrt(lengthSquared) : glm::vec3(0.0f);
}
}  // namespace

void DinasourBase::Awake() {
  for (const auto& c : gameObject().Components()) {
    if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->SetQueryTarget(this);
  }
}

void DinasourBase::OnDestroy() {
  for (const auto& c : gameObject().Components()) {
    auto* collider = dynamic_cast<engine::Collider*>(c.get());
    if (collider && collider->QueryTarget() == this) collider->SetQueryTarget(nullptr);
  }
}

// Only bodies set themselves as their colliders' query target, so the target is one.
DinasourBase* DinasourBase::OfCollider(const engine::Collider& collider) {
  return static_cast<DinasourBase*>(collider.QueryTarget());
}

void DinasourBase::Init() {
  selfTransform = &transform();
  rigidbody = GetComponent<engine::RigidBody>();
  if (!rigidbody) engine::Log::Error("dinosaur body " + gameObject().name + " has no RigidBody; it cannot move");
}

void DinasourBase::StartMove() {
  isMove = true;
  if (DinasourAnimatorManager* anim = animator.Get()) anim->Move();
  curSpeed = moveSpeed;
  curMoveDirection = moveDirection;
  curAngleSpeed = angleSpeed;
}

void DinasourBase::StopMove() {
  isMove = false;
  if (DinasourAnimatorManager* anim = animator.Get()) anim->Stay();
}

void DinasourBase::MoveByForce() {
  engine::RigidBody* body = rigidbody.Get();
  if (!body) return;
  // Frames may come faster than physics steps: a change still waiting counts as applied, so that the
  // frames between two steps ask for the wanted velocity once instead of once each (which diverges).
  const glm::vec3 velocity = body->Velocity() + body->PendingVelocityChange();
  const glm::vec3 wanted = UnitOrZero(curMoveDirection) * curSpeed;
  velocityChange = wanted - velocity;
  velocityChange.y = 0.0f;  // vertical motion is left to physics
  body->AddVelocityChange(velocityChange);

  engine::Transform* model = modelTran.Get();
  if (!model) return;
  const float t = gameObject().engine().time().DeltaTime();
  const glm::vec3 forward = model->Forward();
  dir = forward + (velocity - forward) * t;
  const glm::vec3 flat(dir.x, 0.0f, dir.z);
  if (glm::dot(flat, flat) > 0.0f) model->SetForward(flat);
}
