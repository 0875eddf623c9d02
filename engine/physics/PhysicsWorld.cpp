#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>

#include "engine/core/Engine.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/QueryGrid.h"
#include "engine/physics/RigidBody.h"

namespace engine {
using detail::ToBt;
using detail::ToGlm;

namespace {
// Sweep-and-prune handles: every body, trigger and static a full arena holds, with room to spare.
constexpr unsigned short kSweepHandles = 16384;
// Contact points Bullet keeps within its breaking distance are not yet touching.
constexpr float kTouchDistance = 0.01f;
// Bounds grown by more than the broadphases' own rounding (sweep-and-prune quantises, the tree pads its
// leaves) when looking for what an object back in play overlaps.
constexpr float kPairSlack = 0.1f;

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

// Whether the shape, where Bullet has it and as bodies meet it, touches the sphere; for spheres, capsules
// and boxes without asking the object's transform, which is a walk up its hierarchy.
bool ShapeTouchesSphere(const btCollisionObject& obj, const Collider& collider, const btVector3& center, float radius) {
  const btCollisionShape& shape = *obj.getCollisionShape();
  const btTransform& pose = obj.getWorldTransform();
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const float reach = static_cast<const btSphereShape&>(shape).getRadius() + radius;
      return (center - pose.getOrigin()).length2() <= reach * reach;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btVector3 axis = pose.getBasis().getColumn(capsule.getUpAxis());
      const float half = capsule.getHalfHeight();
      const float along = btClamped((center - pose.getOrigin()).dot(axis), -half, half);
      const float reach = capsule.getRadius() + radius;
      return (center - (pose.getOrigin() + axis * along)).length2() <= reach * reach;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      const btVector3 local = pose.invXform(center);
      btVector3 closest = local;
      closest.setMax(-half);
      closest.setMin(half);
      return (local - closest).length2() <= radius * radius;
    }
    default:
      break;
  }
  return collider.TouchesSphere(ToGlm(center), radius);
}

struct SphereCandidates {
  btVector3 center;
  float radius;
  int mask;
  bool hitTriggers;
  OverlapVisitor* visitor;
  const btCollisionObject* visited = nullptr;  // by the last offer
  /// Visits the object if it is one the query is after; false once the visitor has had enough.
  bool Offer(const btCollisionObject& obj, const btVector3& boundsMin, const btVector3& boundsMax) {
    // Bounds whose nearest point lies beyond the sphere: the shape inside them does too.
    btVector3 nearest = center;
    nearest.setMax(boundsMin);
    nearest.setMin(boundsMax);
    if ((nearest - center).length2() > radius * radius) return true;
    if ((obj.getBroadphaseHandle()->m_collisionFilterGroup & mask) == 0) return true;
    if (!hitTriggers && IsTrigger(&obj)) return true;
    Collider* collider = ColliderOf(&obj);
    if (!collider || visitor->Skip(*collider) || !ShapeTouchesSphere(obj, *collider, center, radius)) return true;
    visited = &obj;
    return visitor->Visit(*collider);
  }
};
}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsSettings& settings)
      : broadphase(MakeBroadphase(settings)),
        sweep(dynamic_cast<btAxisSweep3*>(broadphase.get())),
        solidGrid(MakeGrid(settings)),
        triggerGrid(MakeGrid(settings)),
        dynamics(std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, broadphase.get(), &solver, &configuration)),
        world(*dynamics) {
    world.setGravity(settings.flatArena ? btVector3(0, 0, 0) : ToBt(settings.gravity));
    // Moving objects refresh their own bounds; statics are refreshed when moved.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = settings.solverIterations;
  }

  static std::unique_ptr<btBroadphaseInterface> MakeBroadphase(const PhysicsSettings& settings) {
    if (settings.broadphase == Broadphase::DynamicTree) return std::make_unique<btDbvtBroadphase>();
    // Without the tree it keeps of every object for queries alone: the grid answers those.
    return std::make_unique<btAxisSweep3>(ToBt(settings.worldMin), ToBt(settings.worldMax), kSweepHandles, nullptr,
                                          true);
  }

  static std::unique_ptr<detail::QueryGrid> MakeGrid(const PhysicsSettings& settings) {
    if (settings.broadphase == Broadphase::DynamicTree) return nullptr;
    return std::make_unique<detail::QueryGrid>(ToBt(settings.worldMin), ToBt(settings.worldMax));
  }

  btOverlappingPairCache& Pairs() { return *broadphase->getOverlappingPairCache(); }
  detail::QueryGrid* GridFor(const btCollisionObject& object) const {
    return IsTrigger(&object) ? triggerGrid.get() : solidGrid.get();
  }
  void List(btCollisionObject& object) {
    if (detail::QueryGrid* grid = GridFor(object)) grid->Insert(object);
  }
  void Unlist(btCollisionObject& object) {
    if (detail::QueryGrid* grid = GridFor(object)) grid->Remove(object);
  }
  void Follow(btCollisionObject& object) {
    if (detail::QueryGrid* grid = GridFor(object)) grid->Refresh(object);
  }
  void Tag(const btCollisionObject& object, uint32_t tag) {
    if (detail::QueryGrid* grid = GridFor(object)) grid->Mark(object, tag);
  }
  void ClearTags() {
    if (solidGrid) solidGrid->ClearMarks();
    if (triggerGrid) triggerGrid->ClearMarks();
  }

  /// Calls offer(btCollisionObject&, bounds min, bounds max) for every object whose bounds overlap the box
  /// (triggers only when asked), until it returns false.
  template <class Offer>
  void ForEachInBox(const btVector3& min, const btVector3& max, bool triggers, Offer&& offer, uint32_t passBy = 0) {
    if (solidGrid) {
      bool more = true;
      solidGrid->ForEachInBox(
          min, max,
          [&](btCollisionObject& obj, const btVector3& lo, const btVector3& hi) { return more = offer(obj, lo, hi); },
          passBy);
      if (more && triggers) triggerGrid->ForEachInBox(min, max, offer, passBy);
      return;
    }
    struct Tester : btBroadphaseAabbCallback {
      explicit Tester(Offer& offer) : offer(offer) {}
      bool process(const btBroadphaseProxy* proxy) override {
        if (!done)
          done = !offer(*static_cast<btCollisionObject*>(proxy->m_clientObject), proxy->m_aabbMin, proxy->m_aabbMax);
        return !done;
      }
      Offer& offer;
      bool done = false;
    } tester(offer);
    broadphase->aabbTest(min, max, tester);
  }

  /// Whether the broadphase counts two proxies as overlapping, by its own measure.
  bool Overlapping(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (sweep) return sweep->testAabbOverlap(a, b);
    return Intersect(static_cast<btDbvtProxy*>(a)->leaf->volume, static_cast<btDbvtProxy*>(b)->leaf->volume);
  }

  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  btAxisSweep3* sweep;  // the broadphase, when it is sweep-and-prune
  // With sweep-and-prune, what queries look through; triggers apart, as most queries pass them by.
  std::unique_ptr<detail::QueryGrid> solidGrid;
  std::unique_ptr<detail::QueryGrid> triggerGrid;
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
  for (auto* list : {&bodies_, &parkedBodies_}) {
    for (RigidBody* body : *list) {
      impl_->Unlist(*body->body_);
      impl_->world.removeRigidBody(body->body_.get());
    }
  }
  for (auto* list : {&statics_, &triggers_, &parkedColliders_}) {
    for (Collider* c : *list) {
      impl_->Unlist(*c->object_);
      impl_->world.removeCollisionObject(c->object_.get());
    }
  }
  // Parked objects leave for good, in the state they had in play: switched on again, they enter afresh.
  for (RigidBody* body : parkedBodies_) {
    btRigidBody& rb = *body->body_;
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    rb.forceActivationState(DISABLE_DEACTIVATION);
    body->worldIndex_ = -1;
    body->parked_ = false;
    body->world_ = nullptr;
  }
  for (Collider* c : parkedColliders_) {
    c->object_->forceActivationState(c->listedAsTrigger_ ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    c->worldIndex_ = -1;
    c->parked_ = false;
    c->world_ = nullptr;
  }
  parkedBodies_.clear();
  parkedColliders_.clear();
  parkedSinceStep_ = false;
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
    impl_->List(*body->body_);
  }
  for (auto* list : {&statics_, &triggers_}) {
    for (Collider* c : *list) {
      impl_->world.addCollisionObject(c->object_.get(), GroupOf(c->gameObject().layer), MaskOf(*c));
      impl_->List(*c->object_);
    }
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
  impl_->Follow(*body.body_);
}

int PhysicsWorld::MaskOf(const Collider& collider) const {
  // On a flat arena nothing rests on the ground: it answers rays and overlaps but meets no body.
  if (settings_.flatArena && dynamic_cast<const PlaneCollider*>(&collider)) return 0;
  return kEveryLayer;
}

PhysicsWorld& Physics(const Component& component) { return component.gameObject().engine().Get<PhysicsWorld>(); }

void PhysicsWorld::AddBody(RigidBody& body) {
  if (body.InWorld()) return;
  if (body.parked_) {
    UnparkBody(body);
    return;
  }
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
  impl_->List(rb);
  body.worldIndex_ = static_cast<int>(bodies_.size());
  body.world_ = this;
  body.enteredAtStep_ = steps_;
  bodies_.push_back(&body);
}

void PhysicsWorld::ParkBody(RigidBody& body) {
  if (!body.InWorld()) return;
  if (body.enteredAtStep_ == steps_) {
    // Never in play (a pool filled ahead of time): parked where it was made, hundreds of such bodies
    // would stand among the broadphase's edges for every body passing that place to cross.
    RemoveBody(body);
    return;
  }
  SwapRemove(bodies_, body);
  body.worldIndex_ = static_cast<int>(parkedBodies_.size());
  parkedBodies_.push_back(&body);
  body.parked_ = true;
  btRigidBody& rb = *body.body_;
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  // Static to Bullet, so that its steps pass the body by instead of integrating it where it stands.
  rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
  Park(rb);
}

void PhysicsWorld::UnparkBody(RigidBody& body) {
  SwapRemove(parkedBodies_, body);
  body.parked_ = false;
  // As on a first entry: the object may have been scaled or moved meanwhile, and it starts at rest.
  btRigidBody& rb = *body.body_;
  rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
  body.collider_->ApplyScale(body.transform().LossyScale());
  body.ApplyMass();
  PlaceForPlay(body);
  body.pendingVelocityChange_ = glm::vec3(0.0f);
  const int layer = body.gameObject().layer;
  Unpark(rb, GroupOf(layer), kEveryLayer, DISABLE_DEACTIVATION);
  body.worldIndex_ = static_cast<int>(bodies_.size());
  bodies_.push_back(&body);
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  if (body.worldIndex_ < 0) return;
  impl_->Unlist(*body.body_);
  impl_->world.removeRigidBody(body.body_.get());
  SwapRemove(body.parked_ ? parkedBodies_ : bodies_, body);
  body.parked_ = false;
  body.world_ = nullptr;
}

void PhysicsWorld::Park(btCollisionObject& object) {
  // Meeting nothing keeps it out of new pairs and of every query; its old pairs go before the next step.
  impl_->Unlist(object);
  btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
  proxy.m_collisionFilterGroup = 0;
  proxy.m_collisionFilterMask = 0;
  // Neither moved nor solved; its bounds are not refreshed either.
  object.forceActivationState(DISABLE_SIMULATION);
  parkedSinceStep_ = true;
}

namespace {
// Any pair with a parked side.
struct ParkedPair : btOverlapCallback {
  bool processOverlap(btBroadphasePair& pair) override {
    return pair.m_pProxy0->m_collisionFilterGroup == 0 || pair.m_pProxy1->m_collisionFilterGroup == 0;
  }
};
}  // namespace

void PhysicsWorld::Unpark(btCollisionObject& object, int group, int mask, int activation) {
  // Back before a step, its old pairs are still listed: a contact that went on meanwhile goes on.
  btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
  proxy.m_collisionFilterGroup = group;
  proxy.m_collisionFilterMask = mask;
  object.forceActivationState(activation);
  impl_->world.updateSingleAabb(&object);
  // Sweep-and-prune pairs objects as their bounds' edges cross, and a tree as its leaves move: an object
  // back in play where it stood crosses nothing, so it is paired here. The cache's own filter turns
  // away what the layers keep apart and whatever is still parked.
  const btVector3 slack(kPairSlack, kPairSlack, kPairSlack);
  impl_->ForEachInBox(proxy.m_aabbMin - slack, proxy.m_aabbMax + slack, true,
                      [this, &proxy](btCollisionObject& found, const btVector3&, const btVector3&) {
                        btBroadphaseProxy* other = found.getBroadphaseHandle();
                        if (other != &proxy && impl_->Overlapping(&proxy, other))
                          impl_->Pairs().addOverlappingPair(&proxy, other);
                        return true;
                      });
  impl_->List(object);
}

void PhysicsWorld::DropParkedPairs() {
  if (!parkedSinceStep_) return;
  parkedSinceStep_ = false;
  ParkedPair parked;
  impl_->Pairs().processAllOverlappingPairs(&parked, &impl_->dispatcher);
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.worldIndex_ >= 0 && !collider.parked_) return;
  if (collider.parked_) {
    UnparkCollider(collider);
    return;
  }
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
  impl_->List(*collider.object_);
  collider.listedAsTrigger_ = collider.isTrigger;
  auto& list = collider.isTrigger ? triggers_ : statics_;
  collider.worldIndex_ = static_cast<int>(list.size());
  collider.world_ = this;
  collider.enteredAtStep_ = steps_;
  list.push_back(&collider);
}

void PhysicsWorld::ParkCollider(Collider& collider) {
  if (collider.worldIndex_ < 0 || collider.parked_ || !collider.object_) return;
  if (collider.enteredAtStep_ == steps_) {
    RemoveCollider(collider);  // never in play, as for bodies
    return;
  }
  SwapRemove(collider.listedAsTrigger_ ? triggers_ : statics_, collider);
  collider.worldIndex_ = static_cast<int>(parkedColliders_.size());
  parkedColliders_.push_back(&collider);
  collider.parked_ = true;
  Park(*collider.object_);
}

void PhysicsWorld::UnparkCollider(Collider& collider) {
  // Turned from trigger to solid or back while off, or now shaping a body: it enters afresh.
  const bool bodyCarriesIt = !collider.isTrigger && collider.gameObject().GetComponent<RigidBody>();
  if (collider.isTrigger != collider.listedAsTrigger_ || bodyCarriesIt) {
    RemoveCollider(collider);
    // Bullet's object was made for the old kind.
    collider.object_.reset();
    AddCollider(collider);
    return;
  }
  SwapRemove(parkedColliders_, collider);
  collider.parked_ = false;
  collider.ApplyScale(collider.transform().LossyScale());
  collider.object_->setWorldTransform(PoseOf(collider.transform(), collider.center));
  Unpark(*collider.object_, GroupOf(collider.gameObject().layer), MaskOf(collider),
         collider.isTrigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  auto& list = collider.isTrigger ? triggers_ : statics_;
  collider.worldIndex_ = static_cast<int>(list.size());
  list.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.worldIndex_ < 0 || !collider.object_) return;
  impl_->Unlist(*collider.object_);
  impl_->world.removeCollisionObject(collider.object_.get());
  SwapRemove(collider.parked_ ? parkedColliders_ : collider.listedAsTrigger_ ? triggers_ : statics_, collider);
  collider.parked_ = false;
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
  impl_->Follow(*c.object_);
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
    impl_->Follow(*body->body_);
  }
}

void PhysicsWorld::FixedStep(float dt) {
  SyncBeforeStep();
  DropParkedPairs();
  impl_->world.stepSimulation(dt, 0);
  ++steps_;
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
  const btVector3 from = ToBt(origin);
  const btVector3 end = ToBt(to);
  ClosestSolidRay ray(from, end, settings_.queriesHitTriggers);
  ray.m_collisionFilterGroup = -1;
  ray.m_collisionFilterMask = static_cast<int>(layerMask);
  if (impl_->solidGrid) {
    // As Bullet's own ray test does through a broadphase tree, with the grid's candidates.
    const btTransform fromPose(btQuaternion::getIdentity(), from);
    const btTransform toPose(btQuaternion::getIdentity(), end);
    btVector3 boxMin = from;
    btVector3 boxMax = from;
    boxMin.setMin(end);
    boxMax.setMax(end);
    impl_->ForEachInBox(boxMin, boxMax, settings_.queriesHitTriggers,
                        [&](btCollisionObject& obj, const btVector3&, const btVector3&) {
                          if (ray.needsCollision(obj.getBroadphaseHandle())) {
                            btCollisionWorld::rayTestSingle(fromPose, toPose, &obj, obj.getCollisionShape(),
                                                            obj.getWorldTransform(), ray);
                          }
                          return ray.m_closestHitFraction > 0.0f;
                        });
  } else {
    impl_->world.rayTest(from, end, ray);
  }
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
  ForEachOverlap(
      center, radius,
      [&out](Collider& c) {
        out.push_back(&c);
        return true;
      },
      layerMask);
}

void PhysicsWorld::ForEachOverlap(const glm::vec3& center, float radius, OverlapVisitor& visitor,
                                  unsigned layerMask) const {
  SphereCandidates candidates;
  candidates.center = ToBt(center);
  candidates.radius = radius;
  candidates.mask = static_cast<int>(layerMask);
  candidates.hitTriggers = settings_.queriesHitTriggers;
  candidates.visitor = &visitor;
  const btVector3 r(radius, radius, radius);
  Impl& impl = *impl_;
  const uint32_t tag = visitor.visitTag;
  impl.ForEachInBox(
      candidates.center - r, candidates.center + r, candidates.hitTriggers,
      [&candidates, &impl, tag](btCollisionObject& obj, const btVector3& min, const btVector3& max) {
        candidates.visited = nullptr;
        const bool more = candidates.Offer(obj, min, max);
        if (tag != 0 && candidates.visited) impl.Tag(*candidates.visited, tag);
        return more;
      },
      tag);
}

uint32_t PhysicsWorld::NewVisitTag() {
  // Tags come round again only after four billion; those still carried would then pass for new ones.
  if (++lastVisitTag_ == 0) {
    impl_->ClearTags();
    lastVisitTag_ = 1;
  }
  return lastVisitTag_;
}

}  // namespace engine
