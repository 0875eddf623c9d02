#include "BarePhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "arena/DinasourBase.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace bench {
namespace {
btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

float SphereRadius(const engine::GameObject& obj, bool trigger) {
  for (const auto& c : obj.Components()) {
    const auto* sphere = dynamic_cast<const engine::SphereCollider*>(c.get());
    if (sphere && sphere->isTrigger == trigger) return sphere->WorldRadius();
  }
  return 0.0f;
}
}  // namespace

ArenaSnapshot TakeSnapshot(engine::Engine& engine) {
  ArenaSnapshot snapshot;
  for (const auto& obj : engine.Objects()) {
    if (!obj->ActiveInHierarchy()) continue;
    if (auto* body = obj->GetComponent<engine::RigidBody>()) {
      BodySpec spec;
      spec.position = obj->transform().Position();
      spec.radius = SphereRadius(*obj, false);
      spec.mass = body->mass;
      spec.triggerRadius = SphereRadius(*obj, true);
      if (auto* dino = obj->GetComponent<DinasourBase>()) {
        spec.heading = dino->moveDirection;
        spec.speed = dino->moveSpeed;
      }
      snapshot.bodies.push_back(spec);
    } else if (auto* box = obj->GetComponent<engine::BoxCollider>()) {
      snapshot.statics.push_back(
          {box->WorldCenter(), obj->transform().Rotation(), box->size * 0.5f * obj->transform().LossyScale(), false});
    } else if (auto* plane = obj->GetComponent<engine::PlaneCollider>()) {
      snapshot.statics.push_back({plane->WorldCenter(), obj->transform().Rotation(), glm::vec3(0.0f), true});
    }
  }
  return snapshot;
}

struct BarePhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  struct Driven {
    btRigidBody* body;
    btCollisionObject* trigger;
    btVector3 wanted;
  };
  std::vector<Driven> driven;
};

BarePhysicsWorld::BarePhysicsWorld(const ArenaSnapshot& snapshot) : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  w.world.setGravity(btVector3(0, -9.81f, 0));
  w.world.setForceUpdateAllAabbs(false);
  for (const StaticSpec& s : snapshot.statics) {
    auto& shape = w.shapes.emplace_back(s.plane ? std::unique_ptr<btCollisionShape>(new btStaticPlaneShape(btVector3(0, 1, 0), 0))
                                                : std::unique_ptr<btCollisionShape>(new btBoxShape(Bt(s.halfExtents))));
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape.get());
    obj->setWorldTransform(btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w), Bt(s.position)));
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    w.world.addCollisionObject(obj.get());
    w.objects.push_back(std::move(obj));
  }
  for (const BodySpec& b : snapshot.bodies) {
    auto& shape = w.shapes.emplace_back(std::make_unique<btSphereShape>(b.radius));
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(b.position)));
    body->setAngularFactor(0.0f);
    body->setActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(body.get());
    btCollisionObject* trigger = nullptr;
    if (b.triggerRadius > 0.0f) {
      auto& triggerShape = w.shapes.emplace_back(std::make_unique<btSphereShape>(b.triggerRadius));
      auto ghost = std::make_unique<btCollisionObject>();
      ghost->setCollisionShape(triggerShape.get());
      ghost->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      ghost->setActivationState(DISABLE_DEACTIVATION);
      w.world.addCollisionObject(ghost.get());
      trigger = ghost.get();
      w.objects.push_back(std::move(ghost));
    }
    const glm::vec3 wanted = glm::length(b.heading) > 0.0f ? glm::normalize(b.heading) * b.speed : glm::vec3(0.0f);
    w.driven.push_back({body.get(), trigger, Bt(wanted)});
    w.objects.push_back(std::move(body));
  }
}

BarePhysicsWorld::~BarePhysicsWorld() {
  for (auto& obj : impl_->objects) impl_->world.removeCollisionObject(obj.get());
}

void BarePhysicsWorld::Step() {
  Impl& w = *impl_;
  for (auto& d : w.driven) {
    btVector3 change = d.wanted - d.body->getLinearVelocity();
    change.setY(0);
    d.body->setLinearVelocity(d.body->getLinearVelocity() + change);
    if (d.trigger) {
      d.trigger->setWorldTransform(d.body->getWorldTransform());
      w.world.updateSingleAabb(d.trigger);
    }
  }
  w.world.stepSimulation(1.0f / 60.0f, 0);
}

int BarePhysicsWorld::BodyCount() const { return static_cast<int>(impl_->driven.size()); }

}  // namespace bench
