/*
 * Records what the game's physics world holds frame by frame and replays it in a plain Bullet
 * world. ArenaRecording copies shapes and body properties once, then stores just an index, a
 * centre and a velocity per body and frame. BarePhysicsWorld builds Bullet objects from those
 * copies, and Step puts the bodies back where the game had them, so differences between the two
 * worlds do not add up. The Bullet objects point at shapes the recording owns. Frames must be
 * stepped in order from 1, because membership is judged by comparing neighbouring frames.
 */
#include "BarePhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace bench {
namespace {
btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

// Takes the first match in component order; null when the object has none of that kind.
const engine::Collider* FirstCollider(const engine::GameObject& obj, bool trigger) {
  for (const auto& c : obj.Components()) {
    const auto* collider = dynamic_cast<const engine::Collider*>(c.get());
    if (collider && collider->isTrigger == trigger) return collider;
  }
  return nullptr;
}

// The same shape type and size as the collider, scaled as the game scales it.
ShapeCopy CopyShape(const engine::Collider& collider) {
  auto& source = const_cast<engine::Collider&>(collider).Shape();
  ShapeCopy copy;
  if (auto* sphere = dynamic_cast<btSphereShape*>(&source)) {
    // Bullet reports sizes with the scaling applied, so it is divided out here and put back by
    // setLocalScaling below: a radius of 1 read at scale 2 is built as 0.5 and scales to 1 again.
    copy.shape = std::make_unique<btSphereShape>(sphere->getRadius() / sphere->getLocalScaling().x());
  } else if (auto* capsule = dynamic_cast<btCapsuleShape*>(&source)) {
    copy.shape = std::make_unique<btCapsuleShape>(capsule->getRadius() / capsule->getLocalScaling().x(),
                                                  2.0f * capsule->getHalfHeight() / capsule->getLocalScaling().y());
  } else if (auto* box = dynamic_cast<btBoxShape*>(&source)) {
    copy.shape = std::make_unique<btBoxShape>(box->getHalfExtentsWithMargin() / box->getLocalScaling());
  } else {
    // Whatever is no sphere, capsule or box becomes an endless plane through the collider's
    // centre, its normal along local y.
    copy.shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
    copy.ground = true;
  }
  copy.shape->setLocalScaling(source.getLocalScaling());
  copy.center = collider.WorldCenter();
  const glm::quat r = collider.transform().Rotation();
  copy.rotation = {r.x, r.y, r.z, r.w};
  return copy;
}

btTransform PoseOf(const glm::vec4& rotation, const glm::vec3& center) {
  return btTransform(btQuaternion(rotation.x, rotation.y, rotation.z, rotation.w), Bt(center));
}

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(const engine::PhysicsSettings& settings) {
  if (settings.broadphase == engine::Broadphase::DynamicTree) return std::make_unique<btDbvtBroadphase>();
  // As the game's: no tree kept for queries, which this world has none of.
  return std::make_unique<btAxisSweep3>(Bt(settings.worldMin), Bt(settings.worldMax), 16384, nullptr, true);
}
}  // namespace

ArenaRecording::ArenaRecording(engine::Engine& engine, int frames) {
  for (const auto& obj : engine.Objects()) {
    if (!obj->ActiveInHierarchy() || obj->GetComponent<engine::RigidBody>()) continue;
    if (const engine::Collider* solid = FirstCollider(*obj, false)) statics_.push_back(CopyShape(*solid));
  }
  const auto& physics = engine.Get<engine::PhysicsWorld>();
  // Leaves room for 64 more bodies a frame than there are now: 900 frames from 500 bodies reserve
  // 901 * 564 = 508164 entries.
  entries_.reserve(static_cast<size_t>(frames + 1) * (physics.Bodies().size() + 64));
  frameStart_.reserve(static_cast<size_t>(frames) + 2);
  RecordFrame(physics);
}

ArenaRecording::~ArenaRecording() = default;

uint32_t ArenaRecording::IndexOf(const engine::RigidBody& body) {
  // Indices follow the order of first sight, and the properties are copied then, not refreshed
  // later. When bodies_ grows, the unique_ptrs move but the shapes stay put, so raw shape pointers
  // remain good.
  auto [it, added] = index_.try_emplace(&body, static_cast<uint32_t>(bodies_.size()));
  if (added) {
    BodyCopy copy;
    copy.solid = CopyShape(*body.ShapeCollider());
    if (const engine::Collider* trigger = FirstCollider(body.gameObject(), true)) copy.trigger = CopyShape(*trigger);
    copy.mass = body.mass;
    copy.friction = body.friction;
    copy.drag = body.drag;
    bodies_.push_back(std::move(copy));
  }
  return it->second;
}

void ArenaRecording::RecordFrame(const engine::PhysicsWorld& world) {
  // The next step starts with the velocity changes of this frame applied.
  for (const engine::RigidBody* body : world.Bodies()) {
    const glm::vec3 velocity = body->Velocity() + body->PendingVelocityChange();
    entries_.push_back({IndexOf(*body), body->ShapeCollider()->WorldCenter(), velocity});
  }
  // The end of this frame is also the beginning of the next; a frame without bodies gives two
  // equal offsets.
  frameStart_.push_back(entries_.size());
}

struct BarePhysicsWorld::Impl {
  explicit Impl(const engine::PhysicsSettings& settings) : broadphase(MakeBroadphase(settings)) {}
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Declared after the parts it points to, so they are built before it and destroyed after it.
  btDiscreteDynamicsWorld world{&dispatcher, broadphase.get(), &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  struct Mirror {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionObject> trigger;
  };
  std::vector<Mirror> mirrors;
  bool flat = false;
};

BarePhysicsWorld::BarePhysicsWorld(const ArenaRecording& recording, const engine::PhysicsSettings& settings)
    : recording_(recording), impl_(std::make_unique<Impl>(settings)) {
  Impl& w = *impl_;
  w.flat = settings.flatArena;
  w.world.setGravity(w.flat ? btVector3(0, 0, 0) : Bt(settings.gravity));
  w.world.setForceUpdateAllAabbs(false);
  w.world.getSolverInfo().m_numIterations = settings.solverIterations;
  for (const ShapeCopy& copy : recording.Statics()) {
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(copy.shape.get());
    obj->setWorldTransform(PoseOf(copy.rotation, copy.center));
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    const bool meetsNothing = w.flat && copy.ground;
    // Two objects pair only if each one's mask admits the other's group, so statics ignore one
    // another, and a mask of 0 takes the plane out of all pairs.
    w.world.addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                               meetsNothing ? 0 : btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    w.statics.push_back(std::move(obj));
  }
  for (const BodyInFrame* e = recording.Begin(0); e != recording.End(0); ++e) {
    Enter(e->body);
    // Marks the body as held at frame 0, so Step(1) does not enter it a second time.
    lastFrame_[e->body] = 0;
  }
}

BarePhysicsWorld::~BarePhysicsWorld() {
  // The mirrors and statics are destroyed before the world, which must not be left pointing at
  // them, so everything is taken out first.
  for (uint32_t body : inWorld_) Leave(body);
  for (auto& obj : impl_->statics) impl_->world.removeCollisionObject(obj.get());
}

void BarePhysicsWorld::Enter(uint32_t index) {
  Impl& w = *impl_;
  if (w.mirrors.size() <= index) w.mirrors.resize(index + 1);
  if (lastFrame_.size() <= index) lastFrame_.resize(index + 1, -1);
  Impl::Mirror& mirror = w.mirrors[index];
  // Built on first entry and kept after Leave, so a returning body reuses its Bullet objects.
  if (!mirror.body) {
    const BodyCopy& copy = recording_.Bodies()[index];
    btRigidBody::btRigidBodyConstructionInfo info(copy.mass, nullptr, copy.solid.shape.get());
    mirror.body = std::make_unique<btRigidBody>(info);
    mirror.body->setWorldTransform(PoseOf(copy.solid.rotation, copy.solid.center));
    mirror.body->setAngularFactor(0.0f);
    // With no inertia given and an angular factor of 0 the body cannot turn, so the gyroscopic
    // term would be wasted work.
    mirror.body->setFlags(mirror.body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    // On a flat arena nothing may push a body up or down.
    if (w.flat) mirror.body->setLinearFactor(btVector3(1, 0, 1));
    mirror.body->setFriction(copy.friction);
    mirror.body->setDamping(copy.drag, 0.0f);
    mirror.body->setActivationState(DISABLE_DEACTIVATION);
    if (copy.trigger.shape) {
      mirror.trigger = std::make_unique<btCollisionObject>();
      mirror.trigger->setCollisionShape(copy.trigger.shape.get());
      mirror.trigger->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
      mirror.trigger->setActivationState(DISABLE_DEACTIVATION);
    }
  }
  w.world.addRigidBody(mirror.body.get());
  // By default a dynamics world files this under the static group with a mask that leaves that
  // group out, so triggers pair with bodies but not with statics or each other.
  if (mirror.trigger) w.world.addCollisionObject(mirror.trigger.get());
  inWorld_.push_back(index);
}

// Leaves the index in inWorld_ for the caller to drop, as both callers are walking that list.
void BarePhysicsWorld::Leave(uint32_t body) {
  Impl::Mirror& mirror = impl_->mirrors[body];
  if (mirror.trigger) impl_->world.removeCollisionObject(mirror.trigger.get());
  impl_->world.removeRigidBody(mirror.body.get());
}

void BarePhysicsWorld::Step(int frame) {
  Impl& w = *impl_;
  // A body recorded in frames 0, 1 and 3 but not 2 shows the bookkeeping: Step(2) marks it 2,
  // Step(3) does not find it and lets it leave, and Step(4) sees 2 instead of 3 and enters it
  // again.
  for (const BodyInFrame* e = recording_.Begin(frame - 1); e != recording_.End(frame - 1); ++e) {
    if (e->body >= lastFrame_.size() || lastFrame_[e->body] != frame - 1) Enter(e->body);
    lastFrame_[e->body] = frame;
    Impl::Mirror& mirror = w.mirrors[e->body];
    btRigidBody& body = *mirror.body;
    // Overwrites what the last step computed; the rotation is the one from first sight, as frames
    // record only the centre.
    body.setWorldTransform(PoseOf(recording_.Bodies()[e->body].solid.rotation, e->center));
    body.setLinearVelocity(Bt(e->velocity));
    // Triggers follow their bodies into the step, as the game's do.
    if (mirror.trigger) {
      mirror.trigger->setWorldTransform(body.getWorldTransform());
      w.world.updateSingleAabb(mirror.trigger.get());
    }
  }
  // Bodies the game's world no longer holds leave this one too.
  std::erase_if(inWorld_, [&](uint32_t body) {
    if (lastFrame_[body] == frame) return false;
    Leave(body);
    return true;
  });
  // With 0 substeps Bullet takes exactly one step of the given length and carries no time over.
  w.world.stepSimulation(1.0f / 60.0f, 0);
}

}  // namespace bench
