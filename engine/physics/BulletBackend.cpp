/*
 * Runs the physics backend on a btDiscreteDynamicsWorld. A collider's native_ holds its Bullet
 * shape and, for statics and triggers, a collision object of its own; a RigidBody's native_ holds
 * a btRigidBody that borrows the shape of its collider. Inserting makes these on first use, sets
 * their state and adds them to the world; extracting only takes them out, so the next insert finds
 * them ready. User pointers lead from Bullet's objects back to the Collider for contacts and
 * queries. With flatArena set, gravity is off and bodies move along x and z and turn about y only.
 */
#include "engine/physics/BulletBackend.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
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

// InsertCollider sets this flag for triggers, so Bullet still finds their contacts but does not
// push anything apart.
bool IsTrigger(const btCollisionObject* obj) {
  return (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

Collider* ColliderOf(const btCollisionObject* obj) { return static_cast<Collider*>(obj->getUserPointer()); }

btTransform PoseToBt(const ShapePose& pose) { return btTransform(ToBt(pose.rotation), ToBt(pose.center)); }

struct ClosestSolidRay : btCollisionWorld::ClosestRayResultCallback {
  ClosestSolidRay(const btVector3& from, const btVector3& to, bool hitTriggers)
      : ClosestRayResultCallback(from, to), hitTriggers_(hitTriggers) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!hitTriggers_ && IsTrigger(static_cast<const btCollisionObject*>(proxy->m_clientObject))) return false;
    // Only the object's group is held against the ray's mask. The object's own mask has no say, so
    // what it collides with does not hide it from rays.
    return (proxy->m_collisionFilterGroup & m_collisionFilterMask) != 0;
  }
  bool hitTriggers_;
};

// Receives the objects whose bounding boxes meet the query box and appends those whose collider
// really touches the sphere.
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

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(const PhysicsSettings& settings) {
  if (settings.broadphase == Broadphase::DynamicTree) return std::make_unique<btDbvtBroadphase>();
  // The sweep works on a grid fixed between worldMin and worldMax and takes a limited number of
  // objects; the tree above needs neither bounds nor a count.
  return std::make_unique<btAxisSweep3>(ToBt(settings.worldMin), ToBt(settings.worldMax), kSweepHandles);
}
}  // namespace

// Builds the shape at scale 1; ShapeOf and Rescale put the object's scale on top through
// setLocalScaling.
std::unique_ptr<btCollisionShape> detail::MakeBulletShape(const ShapeSpec& spec) {
  switch (spec.kind) {
    case ShapeKind::Sphere:
      return std::make_unique<btSphereShape>(spec.radius);
    case ShapeKind::Capsule: {
      // Bullet's capsule height leaves out the round ends. Height 2 with radius 0.5 leaves a
      // cylinder of 1; height 0.8 would give -0.2 and is held at 0, which makes a sphere.
      const float cylinder = std::max(0.0f, spec.height - 2.0f * spec.radius);
      if (spec.direction == 0) return std::make_unique<btCapsuleShapeX>(spec.radius, cylinder);
      if (spec.direction == 2) return std::make_unique<btCapsuleShapeZ>(spec.radius, cylinder);
      return std::make_unique<btCapsuleShape>(spec.radius, cylinder);
    }
    case ShapeKind::Box:
      // btBoxShape takes half sizes.
      return std::make_unique<btBoxShape>(ToBt(spec.size * 0.5f));
    case ShapeKind::Plane:
      break;
  }
  // The plane passes through the object's origin and faces its local +y.
  return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
}

struct BulletBackend::World {
  explicit World(const PhysicsSettings& settings)
      : broadphase(MakeBroadphase(settings)), dynamics(&dispatcher, broadphase.get(), &solver, &configuration) {
    dynamics.setGravity(settings.flatArena ? btVector3(0, 0, 0) : ToBt(settings.gravity));
    // Moving objects refresh their own bounds; statics are refreshed when moved.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.getSolverInfo().m_numIterations = settings.solverIterations;
  }
  // The order of these members matters: dynamics holds pointers to the four above it, so it is
  // built last and destroyed first.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  std::unique_ptr<btBroadphaseInterface> broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics;
};

struct BulletBackend::Shape : PhysicsNative {
  using PhysicsNative::PhysicsNative;
  // Also used by the btRigidBody of the body this collider shapes, which keeps a bare pointer to
  // it. The shape must therefore outlive that body.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object: static solids and triggers only
};

struct BulletBackend::Body : PhysicsNative {
  using PhysicsNative::PhysicsNative;
  std::unique_ptr<btRigidBody> body;
};

BulletBackend::BulletBackend(const PhysicsSettings& settings)
    : settings_(settings), world_(std::make_unique<World>(settings)) {}

BulletBackend::~BulletBackend() = default;

// Makes the shape on first use, or in place of a native that is not this backend's. Spec is read
// only at that moment; later calls bring just the scale up to date.
BulletBackend::Shape& BulletBackend::ShapeOf(Collider& collider) {
  if (!Owns(collider.native_.get())) {
    auto shape = std::make_unique<Shape>(Generation());
    shape->shape = detail::MakeBulletShape(collider.Spec());
    collider.native_ = std::move(shape);
  }
  auto& shape = static_cast<Shape&>(*collider.native_);
  collider.lastScale_ = collider.transform().LossyScale();
  // A mirrored object has negative scale; the shape takes its absolute value.
  shape.shape->setLocalScaling(ToBt(glm::abs(collider.lastScale_)));
  return shape;
}

BulletBackend::Body* BulletBackend::BodyOf(const RigidBody& body) const {
  // The cast is valid only after Owns has confirmed that this backend made the native.
  return Owns(body.native_.get()) ? static_cast<Body*>(body.native_.get()) : nullptr;
}

void BulletBackend::InsertBody(RigidBody& body, const ShapePose& pose, int group, int mask) {
  Shape& shape = ShapeOf(*body.collider_);
  if (!BodyOf(body)) {
    auto made = std::make_unique<Body>(Generation());
    btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, shape.shape.get());
    made->body = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *made->body;
    // Points to the collider, not the RigidBody, so contacts and rays report bodies and statics in
    // the same way.
    rb.setUserPointer(body.collider_);
    rb.setFriction(body.friction);
    // Driven bodies get a velocity change every frame; a sleeping body would ignore it.
    rb.setActivationState(DISABLE_DEACTIVATION);
    // Gravity is ours to set per body (see ApplyMass), not the world's at insertion.
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.native_ = std::move(made);
  }
  // Comes before addRigidBody, since Bullet sorts moving bodies from static ones by their mass and
  // flags as they enter.
  ApplyMass(body);
  btRigidBody& rb = *BodyOf(body)->body;
  rb.setWorldTransform(PoseToBt(pose));
  // A body put back in is the same btRigidBody as before; without this reset it would carry on
  // with its old motion and forces.
  rb.setLinearVelocity(btVector3(0, 0, 0));
  rb.setAngularVelocity(btVector3(0, 0, 0));
  rb.clearForces();
  world_->dynamics.addRigidBody(&rb, group, mask);
}

void BulletBackend::ExtractBody(RigidBody& body) {
  // The btRigidBody stays in native_ for the next InsertBody.
  if (Body* b = BodyOf(body)) world_->dynamics.removeRigidBody(b->body.get());
}

void BulletBackend::InsertCollider(Collider& collider, const ShapePose& pose, int group, int mask) {
  Shape& shape = ShapeOf(collider);
  // Made only here, so a collider that merely shapes a body has no object and ExtractCollider
  // leaves it alone.
  if (!shape.object) {
    shape.object = std::make_unique<btCollisionObject>();
    shape.object->setCollisionShape(shape.shape.get());
    shape.object->setUserPointer(&collider);
  }
  btCollisionObject& obj = *shape.object;
  // Whether it is a trigger is read each time it goes in: the field may have changed meanwhile.
  obj.setCollisionFlags(collider.isTrigger
                            ? btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE
                            : btCollisionObject::CF_STATIC_OBJECT);
  // Kept awake so that Bullet goes on refreshing its bounds in each step, as forced updates are
  // switched off in World.
  if (collider.isTrigger) obj.setActivationState(DISABLE_DEACTIVATION);
  // The pose is set before the object is added, because its bounds are computed on entry.
  obj.setWorldTransform(PoseToBt(pose));
  world_->dynamics.addCollisionObject(&obj, group, mask);
}

void BulletBackend::ExtractCollider(Collider& collider) {
  if (!Owns(collider.native_.get())) return;
  auto& shape = static_cast<Shape&>(*collider.native_);
  if (shape.object) world_->dynamics.removeCollisionObject(shape.object.get());
}

// Called by InsertBody, and able to run again on a body already made. Without a native it does
// nothing, as InsertBody will apply the values later.
void BulletBackend::ApplyMass(RigidBody& body) {
  Body* b = BodyOf(body);
  if (!b) return;
  btRigidBody& rb = *b->body;
  btVector3 inertia(0, 0, 0);
  // Mass 0 tells Bullet that forces and contacts do not move the body.
  const float effectiveMass = body.isKinematic ? 0.0f : body.mass;
  // When this is skipped the inertia stays zero, which Bullet takes as "cannot be turned".
  if (effectiveMass > 0.0f && !body.freezeRotation)
    rb.getCollisionShape()->calculateLocalInertia(effectiveMass, inertia);
  rb.setMassProps(effectiveMass, inertia);
  // The factors multiply the effect of forces per axis: in a flat arena a push of (3, 5, 1) works
  // as (3, 0, 1), and only the turn about y remains.
  const btVector3 turning = settings_.flatArena ? btVector3(0, 1, 0) : btVector3(1, 1, 1);
  rb.setAngularFactor(body.freezeRotation ? btVector3(0, 0, 0) : turning);
  rb.setLinearFactor(settings_.flatArena ? btVector3(1, 0, 1) : btVector3(1, 1, 1));
  // Drag slows linear motion only; turning is not damped.
  rb.setDamping(body.drag, 0.0f);
  if (body.isKinematic) rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  rb.updateInertiaTensor();
  // Bullet keeps gravity as a force scaled by mass; a new mass needs it set again.
  const bool falls = body.useGravity && !settings_.flatArena;
  rb.setGravity(falls ? ToBt(settings_.gravity) : btVector3(0, 0, 0));
}

// Moves the body and keeps its velocity, except for the parts a flat arena rules out: (3, -2, 1)
// becomes (3, 0, 1).
void BulletBackend::PlaceBody(RigidBody& body, const ShapePose& pose) {
  Body* b = BodyOf(body);
  if (!b) return;
  btRigidBody& rb = *b->body;
  if (settings_.flatArena) {
    // Motion it had before the arena was flat would carry it off the ground: the limits bind forces only.
    rb.setLinearVelocity(rb.getLinearVelocity() * btVector3(1, 0, 1));
    rb.setAngularVelocity(rb.getAngularVelocity() * btVector3(0, 1, 0));
  }
  rb.setWorldTransform(PoseToBt(pose));
}

// InsertBody must have made the body first; unlike Velocity, there is no fallback.
ShapePose BulletBackend::BodyPose(const RigidBody& body) const {
  const btTransform& pose = BodyOf(body)->body->getWorldTransform();
  return {ToGlm(pose.getOrigin()), ToGlm(pose.getRotation())};
}

glm::vec3 BulletBackend::Velocity(const RigidBody& body) const {
  const Body* b = BodyOf(body);
  return b ? ToGlm(b->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void BulletBackend::SetVelocity(RigidBody& body, const glm::vec3& velocity) {
  if (Body* b = BodyOf(body)) b->body->setLinearVelocity(ToBt(velocity));
}

void BulletBackend::Rescale(Collider& collider, const glm::vec3& scale) {
  collider.lastScale_ = scale;
  if (!Owns(collider.native_.get())) return;
  // The body shares this shape and so changes size at once, but its stored bounds do not follow by
  // themselves.
  static_cast<Shape&>(*collider.native_).shape->setLocalScaling(ToBt(glm::abs(scale)));
  RigidBody* body = collider.shapedBody_;
  // Only a body in the world has bounds to refresh, hence the InWorld test.
  if (body && body->InWorld() && BodyOf(*body)) world_->dynamics.updateSingleAabb(BodyOf(*body)->body.get());
}

// The collider must have been inserted with an object of its own before; neither pointer is
// checked here.
void BulletBackend::MoveCollider(Collider& collider, const ShapePose& pose, bool always) {
  btCollisionObject& obj = *static_cast<Shape&>(*collider.native_).object;
  const btTransform to = PoseToBt(pose);
  // Both transforms come from PoseToBt, so an unmoved collider compares exactly equal and costs no
  // bounds update.
  if (!always && to == obj.getWorldTransform()) return;
  obj.setWorldTransform(to);
  // Without this the broadphase would go on looking for a moved static at its old place.
  world_->dynamics.updateSingleAabb(&obj);
}

// Zero substeps makes Bullet advance by the whole dt in one step, instead of cutting it into fixed
// steps and interpolating the rest.
void BulletBackend::Step(float dt) { world_->dynamics.stepSimulation(dt, 0); }

// Appends one pair for each contact manifold with at least one point close enough. Distances are
// negative when shapes overlap, so -0.02 and 0.005 count as touching and 0.015 does not.
void BulletBackend::CollectTouching(std::vector<TouchingPair>& out) const {
  btDispatcher& dispatcher = world_->dispatcher;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    bool touching = false;
    for (int p = 0; p < m->getNumContacts() && !touching; ++p)
      touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
    if (!touching) continue;
    Collider* a = ColliderOf(m->getBody0());
    Collider* b = ColliderOf(m->getBody1());
    // Objects without a collider behind them are left out.
    if (a && b) out.push_back({a, b});
  }
}

// direction must have length 1 for hit.distance to be a distance; the fraction along the ray times
// maxDistance gives it. Planes are met here like other shapes.
bool BulletBackend::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                            const QueryFilter& filter) const {
  const glm::vec3 to = origin + direction * maxDistance;
  ClosestSolidRay ray(ToBt(origin), ToBt(to), filter.hitTriggers);
  ray.m_collisionFilterGroup = -1;
  ray.m_collisionFilterMask = static_cast<int>(filter.layerMask);
  world_->dynamics.rayTest(ToBt(origin), ToBt(to), ray);
  if (!ray.hasHit()) return false;
  hit.collider = ColliderOf(ray.m_collisionObject);
  hit.point = ToGlm(ray.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(ray.m_hitNormalWorld));
  hit.distance = ray.m_closestHitFraction * maxDistance;
  return hit.collider != nullptr;
}

void BulletBackend::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                  const QueryFilter& filter) const {
  SphereCandidates candidates;
  candidates.center = center;
  candidates.radius = radius;
  candidates.mask = static_cast<int>(filter.layerMask);
  candidates.hitTriggers = filter.hitTriggers;
  candidates.out = &out;
  const glm::vec3 r(radius);
  // The box around the sphere is larger than the sphere: with radius 1 its corners lie about 1.73
  // from the centre. TouchesSphere in process drops what only meets the corners.
  world_->broadphase->aabbTest(ToBt(center - r), ToBt(center + r), candidates);
}

}  // namespace engine
