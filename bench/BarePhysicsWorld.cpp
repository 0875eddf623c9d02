#include "BarePhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace bench {
namespace {
btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

const engine::Collider* FirstCollider(const engine::GameObject& obj, bool trigger) {
  for (const auto& c : obj.Components()) {
    const auto* collider = dynamic_cast<const engine::Collider*>(c.get());
    if (collider && collider->isTrigger == trigger) return collider;
  }
  return nullptr;
}

// The same shape type and size as the collider, scaled as the game scales it.
std::unique_ptr<btCollisionShape> CopyShape(const engine::Collider& collider) {
  auto& source = const_cast<engine::Collider&>(collider).Shape();
  std::unique_ptr<btCollisionShape> copy;
  if (auto* sphere = dynamic_cast<btSphereShape*>(&source)) {
    copy = std::make_unique<btSphereShape>(sphere->getRadius() / sphere->getLocalScaling().x());
  } else if (auto* capsule = dynamic_cast<btCapsuleShape*>(&source)) {
    copy = std::make_unique<btCapsuleShape>(capsule->getRadius() / capsule->getLocalScaling().x(),
                                            2.0f * capsule->getHalfHeight() / capsule->getLocalScaling().y());
  } else if (auto* box = dynamic_cast<btBoxShape*>(&source)) {
    copy = std::make_unique<btBoxShape>(box->getHalfExtentsWithMargin() / box->getLocalScaling());
  } else {
    copy = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
  }
  copy->setLocalScaling(source.getLocalScaling());
  return copy;
}

btTransform ShapePose(const engine::Collider& collider) {
  const glm::quat r = collider.transform().Rotation();
  return btTransform(btQuaternion(r.x, r.y, r.z, r.w), Bt(collider.WorldCenter()));
}
}  // namespace

ArenaSnapshot TakeSnapshot(engine::Engine& engine) {
  ArenaSnapshot snapshot;
  for (const auto& obj : engine.Objects()) {
    if (!obj->ActiveInHierarchy()) continue;
    if (auto* body = obj->GetComponent<engine::RigidBody>()) {
      if (!body->InWorld()) continue;
      BodySpec entry;
      entry.position = obj->transform().Position();
      entry.velocity = body->Velocity();
      entry.mass = body->mass;
      entry.friction = body->friction;
      entry.drag = body->drag;
      entry.solid = body->ShapeCollider();
      entry.trigger = FirstCollider(*obj, true);
      snapshot.bodies.push_back(entry);
      snapshot.sources.push_back(body);
    } else if (const engine::Collider* solid = FirstCollider(*obj, false)) {
      snapshot.staticColliders.push_back(solid);
    }
  }
  return snapshot;
}

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(const engine::PhysicsSettings& settings) {
  if (settings.broadphase == engine::Broadphase::DynamicTree) return std::make_unique<btDbvtBroadphase>();
  return std::make_unique<btAxisSweep3>(Bt(settings.worldMin), Bt(settings.worldMax), 16384);
}

struct BarePhysicsWorld::Impl {
  explicit Impl(const engine::PhysicsSettings& settings) : broadphase(MakeBroadphase(settings)) {}
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, broadphase.get(), &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  struct Driven {
    btRigidBody* body;
    btCollisionObject* trigger;
  };
  std::vector<Driven> driven;
};

BarePhysicsWorld::BarePhysicsWorld(const ArenaSnapshot& snapshot, const engine::PhysicsSettings& settings)
    : impl_(std::make_unique<Impl>(settings)) {
  Impl& w = *impl_;
  const bool flat = settings.flatArena;
  w.world.setGravity(flat ? btVector3(0, 0, 0) : Bt(settings.gravity));
  w.world.setForceUpdateAllAabbs(false);
  w.world.getSolverInfo().m_numIterations = settings.solverIterations;
  for (const engine::Collider* collider : snapshot.staticColliders) {
    auto& shape = w.shapes.emplace_back(CopyShape(*collider));
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(shape.get());
    obj->setWorldTransform(ShapePose(*collider));
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // On a flat arena the ground meets no body.
    const bool ground = flat && dynamic_cast<const engine::PlaneCollider*>(collider);
    w.world.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                               ground ? 0 : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    w.objects.push_back(std::move(obj));
  }
  for (const BodySpec& b : snapshot.bodies) {
    auto& shape = w.shapes.emplace_back(CopyShape(*b.solid));
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setWorldTransform(ShapePose(*b.solid));
    body->setLinearVelocity(Bt(b.velocity));
    body->setAngularFactor(0.0f);
    if (flat) body->setLinearFactor(btVector3(1, 0, 1));
    body->setFriction(b.friction);
    body->setDamping(b.drag, 0.0f);
    body->setActivationState(DISABLE_DEACTIVATION);
    w.world.addRigidBody(body.get());
    btCollisionObject* trigger = nullptr;
    if (b.trigger) {
      auto& triggerShape = w.shapes.emplace_back(CopyShape(*b.trigger));
      auto ghost = std::make_unique<btCollisionObject>();
      ghost->setCollisionShape(triggerShape.get());
      ghost->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      ghost->setActivationState(DISABLE_DEACTIVATION);
      w.world.addCollisionObject(ghost.get());
      trigger = ghost.get();
      w.objects.push_back(std::move(ghost));
    }
    w.driven.push_back({body.get(), trigger});
    w.objects.push_back(std::move(body));
  }
}

BarePhysicsWorld::~BarePhysicsWorld() {
  for (auto& obj : impl_->objects) impl_->world.removeCollisionObject(obj.get());
}

void BarePhysicsWorld::Step(const glm::vec3* changes) {
  Impl& w = *impl_;
  for (size_t i = 0; i < w.driven.size(); ++i) {
    auto& d = w.driven[i];
    d.body->setLinearVelocity(d.body->getLinearVelocity() + Bt(changes[i]));
    if (d.trigger) {
      d.trigger->setWorldTransform(d.body->getWorldTransform());
      w.world.updateSingleAabb(d.trigger);
    }
  }
  w.world.stepSimulation(1.0f / 60.0f, 0);
}

int BarePhysicsWorld::BodyCount() const { return static_cast<int>(impl_->driven.size()); }

}  // namespace bench
