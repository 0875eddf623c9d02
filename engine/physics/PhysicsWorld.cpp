#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>

#include "engine/core/Engine.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {
using detail::ToBt;
using detail::ToGlm;

namespace {
// Sweep-and-prune handles: every body, trigger and static a full arena holds, with room to spare.
constexpr unsigned short kSweepHandles = 16384;
// Contact points Bullet keeps within its breaking distance are not yet touching.
constexpr float kTouchDistance = 0.01f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

bool IsTrigger(const btCollisionObject* obj) {
  return (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

Collider* ColliderOf(const btCollisionObject* obj) { return static_cast<Collider*>(obj->getUserPointer()); }

btTransform PoseOf(const Transform& t, const glm::vec3& localCenter) {
  const Transform::Pose pose = t.WorldPose();
  const glm::vec3 center = pose.position + pose.rotation * (pose.scale * localCenter);
  return btTransform(ToBt(pose.rotation), ToBt(center));
}

struct ClosestSolidRay : btCollisionWorld::ClosestRayResultCallback {
  ClosestSolidRay(const btVector3& from, const btVector3& to, bool hitTriggers)
      : ClosestRayResultCallback(from, to), hitTriggers_(hitTriggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!hitTriggers_ && IsTrigger(static_cast<const btCollisionObject*>(proxy->m_clientObject))) return false;
    return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0;
  }
  bool hitTriggers_;
};

struct SphereCandidates : btBroadphaseAabbCallback {
  glm::vec3 center;
  float radius;
  int mask;
  bool hitTriggers;
  std::vector<Collider*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    if ((proxy->m_collisionFilterGroup & mask) == 0) return true;
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!hitTriggers && IsTrigger(obj)) return true;
    Collider* collider = ColliderOf(obj);
    if (collider && collider->TouchesSphere(center, radius)) out->push_back(collider);
    return true;
  }
};
}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsSettings& settings)
      : broadphase(MakeBroadphase(settings)),
        dynamics(std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, broadphase.get(), &solver, &configuration)),
        world(*dynamics) {
    world.setGravity(settings.flatArena ? btVector3(0, 0, 0) : ToBt(settings.gravity));
    // Moving objects refresh their own bounds; statics are refreshed when moved.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = settings.solverIterations;
  }

  static std::unique_ptr<btBroadphaseInterface> MakeBroadphase(const PhysicsSettings& settings) {
    if (settings.broadphase == Broadphase::DynamicTree) return std::make_unique<btDbvtBroadphase>();
    return std::make_unique<btAxisSweep3>(ToBt(settings.worldMin), ToBt(settings.worldMax), kSweepHandles);
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  btDiscreteDynamicsWorld& world;

  struct Begun {
    uint64_t key;
    Collider* a;
    Collider* b;
    bool operator<(const Begun& other) const { return key < other.key; }
  };
  std::vector<Begun> touchingNow;
};

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : impl_(std::make_unique<Impl>(settings)), settings_(settings) {}

PhysicsWorld::~PhysicsWorld() {
  // Components outlive the world only at shutdown; take their objects out first.
  TakeAllOut();
  for (RigidBody* body : bodies_) {
    body->worldIndex_ = -1;
    body->world_ = nullptr;
  }
  for (auto* list : {&statics_, &triggers_}) {
    for (Collider* c : *list) {
      c->worldIndex_ = -1;
      c->world_ = nullptr;
    }
  }
}

void PhysicsWorld::TakeAllOut() {
  for (RigidBody* body : bodies_) impl_->world.removeRigidBody(body->body_.get());
  for (auto* list : {&statics_, &triggers_}) {
    for (Collider* c : *list) impl_->world.removeCollisionObject(c->object_.get());
  }
}

void PhysicsWorld::Configure(const PhysicsSettings& settings) {
  // Bullet fixes the broadphase when the world is built, so a new world takes everything over.
  TakeAllOut();
  settings_ = settings;
  impl_ = std::make_unique<Impl>(settings_);
  for (RigidBody* body : bodies_) {
    body->ApplyMass();
    PlaceForPlay(*body);
    const int layer = body->gameObject().layer;
    impl_->world.addRigidBody(body->body_.get(), GroupOf(layer), kEveryLayer);
  }
  for (auto* list : {&statics_, &triggers_}) {
    for (Collider* c : *list)
      impl_->world.addCollisionObject(c->object_.get(), GroupOf(c->gameObject().layer), MaskOf(*c));
  }
}

void PhysicsWorld::PlaceForPlay(RigidBody& body) {
  Transform& t = body.transform();
  if (settings_.flatArena) {
    // Resting on the ground: the lowest point of the shape (upright, turned only about the vertical) on it.
    const Collider& shape = *body.collider_;
    const glm::quat rotation = t.Rotation();
    btVector3 low, high;
    shape.shape_->getAabb(btTransform(ToBt(rotation), ToBt(rotation * (t.LossyScale() * shape.center))), low, high);
    const glm::vec3 at = t.Position();
    t.SetPosition({at.x, settings_.groundHeight - low.y(), at.z});
    // Motion it had before the arena was flat would carry it off the ground: the limits bind forces only.
    btRigidBody& rb = *body.body_;
    rb.setLinearVelocity(rb.getLinearVelocity() * btVector3(1, 0, 1));
    rb.setAngularVelocity(rb.getAngularVelocity() * btVector3(0, 1, 0));
  }
  body.body_->setWorldTransform(PoseOf(t, body.collider_->center));
  body.lastPosition_ = t.Position();
}

int PhysicsWorld::MaskOf(const Collider& collider) const {
  // On a flat arena nothing rests on the ground: it answers rays and overlaps but meets no body.
  if (settings_.flatArena && dynamic_cast<const PlaneCollider*>(&collider)) return 0;
  return kEveryLayer;
}

PhysicsWorld& Physics(const Component& component) { return component.gameObject().engine().Get<PhysicsWorld>(); }

void PhysicsWorld::AddBody(RigidBody& body) {
  if (body.InWorld()) return;
  if (!body.body_) body.Build();
  if (!body.body_) return;
  // A collider enabled before its body was added stood alone as a static; the body takes it over.
  if (body.collider_->worldIndex_ >= 0) RemoveCollider(*body.collider_);
  if (body.collider_->physicsId_ == 0) body.collider_->physicsId_ = nextPhysicsId_++;
  btRigidBody& rb = *body.body_;
  body.collider_->ApplyScale(body.transform().LossyScale());
  body.ApplyMass();
  PlaceForPlay(body);
  // A body taken from a pool starts at rest wherever it was put.
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  body.pendingVelocityChange_ = glm::vec3(0.0f);
  const int layer = body.gameObject().layer;
  impl_->world.addRigidBody(&rb, GroupOf(layer), kEveryLayer);
  body.worldIndex_ = static_cast<int>(bodies_.size());
  body.world_ = this;
  bodies_.push_back(&body);
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  if (!body.InWorld()) return;
  impl_->world.removeRigidBody(body.body_.get());
  SwapRemove(bodies_, body);
  body.world_ = nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.worldIndex_ >= 0) return;
  if (!collider.isTrigger && collider.gameObject().GetComponent<RigidBody>()) return;  // the body carries it
  if (collider.physicsId_ == 0) collider.physicsId_ = nextPhysicsId_++;
  if (!collider.object_) {
    collider.object_ = std::make_unique<btCollisionObject>();
    collider.object_->setCollisionShape(&collider.Shape());
    collider.object_->setUserPointer(&collider);
    const int flags = collider.isTrigger
                          ? btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE
                          : btCollisionObject::CF_STATIC_OBJECT;
    collider.object_->setCollisionFlags(flags);
    if (collider.isTrigger) collider.object_->setActivationState(DISABLE_DEACTIVATION);
  }
  collider.ApplyScale(collider.transform().LossyScale());
  collider.object_->setWorldTransform(PoseOf(collider.transform(), collider.center));
  impl_->world.addCollisionObject(collider.object_.get(), GroupOf(collider.gameObject().layer), MaskOf(collider));
  collider.listedAsTrigger_ = collider.isTrigger;
  auto& list = collider.isTrigger ? triggers_ : statics_;
  collider.worldIndex_ = static_cast<int>(list.size());
  collider.world_ = this;
  list.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.worldIndex_ < 0 || !collider.object_) return;
  impl_->world.removeCollisionObject(collider.object_.get());
  SwapRemove(collider.listedAsTrigger_ ? triggers_ : statics_, collider);
  collider.world_ = nullptr;
}

void PhysicsWorld::SyncBeforeStep() {
  for (RigidBody* body : bodies_) {
    btRigidBody& rb = *body->body_;
    Collider& shape = *body->collider_;
    const glm::vec3 scale = body->transform().LossyScale();
    if (scale != shape.lastScale_) {
      shape.ApplyScale(scale);
      impl_->world.updateSingleAabb(&rb);
    }
    // The game moved the object itself (placing a pooled body): the body jumps there.
    if (body->transform().Position() != body->lastPosition_) PlaceForPlay(*body);
    if (settings_.flatArena) body->pendingVelocityChange_.y = 0.0f;
    body->appliedVelocityChange_ = body->pendingVelocityChange_;
    if (body->pendingVelocityChange_ != glm::vec3(0.0f)) {
      rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(body->pendingVelocityChange_));
      body->pendingVelocityChange_ = glm::vec3(0.0f);
    }
  }
  // Triggers follow their objects every step; statics only when the game has moved them.
  for (Collider* c : triggers_) SyncCollider(*c, true);
  for (Collider* c : statics_) SyncCollider(*c, false);
}

void PhysicsWorld::SyncCollider(Collider& c, bool always) {
  const glm::vec3 scale = c.transform().LossyScale();
  const bool rescaled = scale != c.lastScale_;
  if (rescaled) c.ApplyScale(scale);
  const btTransform pose = PoseOf(c.transform(), c.center);
  if (!always && !rescaled && pose == c.object_->getWorldTransform()) return;
  c.object_->setWorldTransform(pose);
  impl_->world.updateSingleAabb(c.object_.get());
}

void PhysicsWorld::SyncAfterStep() {
  for (RigidBody* body : bodies_) {
    const btTransform& pose = body->body_->getWorldTransform();
    Transform& t = body->transform();
    const glm::vec3 center = ToGlm(pose.getOrigin());
    if (!body->freezeRotation) t.SetRotation(ToGlm(pose.getRotation()));
    const glm::vec3 offset = t.Rotation() * (t.LossyScale() * body->collider_->center);
    t.SetPosition(center - offset);
    body->lastPosition_ = t.Position();
  }
}

void PhysicsWorld::FixedStep(float dt) {
  SyncBeforeStep();
  impl_->world.stepSimulation(dt, 0);
  SyncAfterStep();
  CollectBegunContacts();
}

void PhysicsWorld::CollectBegunContacts() {
  auto& now = impl_->touchingNow;
  now.clear();
  btDispatcher& dispatcher = impl_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    bool touching = false;
    for (int p = 0; p < m->getNumContacts() && !touching; ++p)
      touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
    if (!touching) continue;
    Collider* a = ColliderOf(m->getBody0());
    Collider* b = ColliderOf(m->getBody1());
    if (!a || !b) continue;
    now.push_back({PairKey(a->physicsId_, b->physicsId_), a->physicsId_ < b->physicsId_ ? a : b,
                   a->physicsId_ < b->physicsId_ ? b : a});
  }
  // Sorted by the colliders' ids, so callbacks come in the same order on every run.
  std::sort(now.begin(), now.end());
  begun_.clear();
  nowTouching_.clear();
  for (const auto& pair : now) {
    if (!nowTouching_.empty() && nowTouching_.back() == pair.key) continue;
    nowTouching_.push_back(pair.key);
    if (!std::binary_search(touching_.begin(), touching_.end(), pair.key)) begun_.emplace_back(pair.a, pair.b);
  }
  touching_.swap(nowTouching_);
}

namespace {
// Each handler may destroy or switch off either side (DestroyImmediate included), so both are
// looked up again through their references before every call.
// An object a handler switched off takes no more part in this step's contacts, on either side.
bool InPlay(const Collider* c) { return c && c->gameObject().ActiveInHierarchy(); }

void DeliverTrigger(const Ref<Collider>& receiver, const Ref<Collider>& other) {
  for (size_t i = 0;; ++i) {
    Collider* self = receiver.Get();
    Collider* entering = other.Get();
    if (!InPlay(self) || !InPlay(entering)) return;
    GameObject& obj = self->gameObject();
    if (i >= obj.Components().size()) return;
    obj.Components()[i]->OnTriggerEnter(*entering);
  }
}

void DeliverCollision(const Ref<Collider>& receiver, const Ref<Collider>& other, const glm::vec3& point,
                      const glm::vec3& normal) {
  Collider* first = other.Get();
  const Collision collision{other, &first->gameObject(), first->attachedRigidbody(), point, normal};
  for (size_t i = 0;; ++i) {
    Collider* self = receiver.Get();
    if (!InPlay(self) || !InPlay(collision.collider.Get())) return;
    GameObject& obj = self->gameObject();
    if (i >= obj.Components().size()) return;
    obj.Components()[i]->OnCollisionEnter(collision);
  }
}
}  // namespace

void PhysicsWorld::DispatchEvents() {
  for (const auto& [refA, refB] : begun_) {
    Collider* a = refA.Get();
    Collider* b = refB.Get();
    if (!a || !b) continue;
    if (a->isTrigger || b->isTrigger) {
      DeliverTrigger(refA, refB);
      DeliverTrigger(refB, refA);
      continue;
    }
    const glm::vec3 between = b->WorldCenter() - a->WorldCenter();
    const glm::vec3 normal = glm::dot(between, between) > 0.0f ? glm::normalize(between) : glm::vec3(0, 1, 0);
    const glm::vec3 point = (a->WorldCenter() + b->WorldCenter()) * 0.5f;
    DeliverCollision(refA, refB, point, -normal);
    if (refA && refB) DeliverCollision(refB, refA, point, normal);
  }
  begun_.clear();
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           unsigned layerMask) const {
  if (glm::dot(direction, direction) < 1e-12f || maxDistance <= 0.0f) return false;
  const glm::vec3 to = origin + glm::normalize(direction) * maxDistance;
  ClosestSolidRay ray(ToBt(origin), ToBt(to), settings_.queriesHitTriggers);
  ray.m_collisionFilterGroup = -1;
  ray.m_collisionFilterMask = static_cast<int>(layerMask);
  impl_->world.rayTest(ToBt(origin), ToBt(to), ray);
  if (!ray.hasHit()) return false;
  hit.collider = ColliderOf(ray.m_collisionObject);
  hit.point = ToGlm(ray.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(ray.m_hitNormalWorld));
  hit.distance = ray.m_closestHitFraction * maxDistance;
  return hit.collider != nullptr;
}

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                 unsigned layerMask) const {
  out.clear();
  // Room for everything in the world from the first query on, so a caller's list never grows in play.
  const size_t everything = bodies_.size() + statics_.size() + triggers_.size();
  if (out.capacity() < everything) out.reserve(std::bit_ceil(everything));
  SphereCandidates candidates;
  candidates.center = center;
  candidates.radius = radius;
  candidates.mask = static_cast<int>(layerMask);
  candidates.hitTriggers = settings_.queriesHitTriggers;
  candidates.out = &out;
  const glm::vec3 r(radius);
  impl_->broadphase->aabbTest(ToBt(center - r), ToBt(center + r), candidates);
}

}  // namespace engine
