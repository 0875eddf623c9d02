/*
 * Runs the physics backend on a b2World without gravity whose y axis is the engine's z. Inserting
 * a body or collider finds or makes a Footprint in the component's native_, creates a b2Body, puts
 * it at the pose and then fits one fixture to the scaled shape. Extracting destroys the b2Body but
 * leaves the Footprint for the next insert. Each fixture's user data points back to its Footprint,
 * which is how the contact filter, the contact list and the queries reach the Collider. Height and
 * tilt stay in the Footprint's pose, from which BodyPose rebuilds a full 3D pose. Plane colliders
 * get no b2Body; Raycast and OverlapSphere go through planes_ for them.
 */
#include "engine/physics/Box2DBackend.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {
// Position passes of the solver: Box2D's own default.
constexpr int kPositionIterations = 3;
// Bullet's static objects rub with this friction unless told otherwise.
constexpr float kStaticFriction = 0.5f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// Drops the height: (3, 7, -2) becomes (3, -2) in Box2D.
b2Vec2 OnPlane(const glm::vec3& v) { return {v.x, v.z}; }

// The turn about the vertical that brings +z onto the rotation's forward, as Box2D counts angles
// on the (x, z) plane: the other way round.
float PlaneAngle(const glm::quat& rotation) {
  // A quarter turn about +y takes +z to +x: forward is (1, 0, 0), atan2(1, 0) is 90 degrees and
  // the result -90. Box2D's turn by -90 degrees takes (0, 1) to (1, 0), the same direction.
  const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
  if (forward.x * forward.x + forward.z * forward.z > 1e-8f) return -std::atan2(forward.x, forward.z);
  // Forward points nearly straight up or down and gives no direction on the ground, so the turn is
  // read from where +x went.
  const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
  return -std::atan2(-right.z, right.x);
}

// Bullet damps velocity by (1 - drag)^dt, Box2D by 1 / (1 + dt * damping): the damping that loses
// as much per fixed step.
float Box2DDamping(float drag) {
  // Solves 1 / (1 + h * damping) = kept. With h = 0.02 and drag 0.5, kept is about 0.986 and the
  // damping about 0.70; drag 0 gives 0. The match with Bullet holds for steps of this length only.
  const float h = Time::kFixedDeltaTime;
  // The cap at 0.999 keeps the power above 0, since a drag of 1 would make the next line divide by
  // zero.
  const float kept = std::pow(1.0f - std::clamp(drag, 0.0f, 0.999f), h);
  return (1.0f / kept - 1.0f) / h;
}

// Box2D mixes friction as the square root of the product, Bullet as the product.
float Box2DFriction(float friction) { return friction * friction; }

// Used for planes, which have no Footprint and so no stored group; the layer is read from the
// object at query time and must fit a 32-bit shift, 0 to 31.
bool OnLayers(const Collider& collider, unsigned layerMask) {
  return (layerMask & (1u << collider.gameObject().layer)) != 0;
}
}  // namespace

// Owned by the component's native_. The fixture holds its raw address, so it must stay where it is
// and outlive the b2Body.
struct Box2DBackend::Footprint : PhysicsNative {
  Footprint(uint64_t generation, Collider& collider) : PhysicsNative(generation), collider(&collider) {}
  ~Footprint() override = default;
  Collider* collider;
  // Owned by the b2World. ExtractBody and ExtractCollider set it back to null together with
  // fixture, and the other methods take null to mean "not in the world".
  b2Body* body = nullptr;  // while in the world
  b2Fixture* fixture = nullptr;
  int group = 0;
  int mask = 0;
  // Kept unsquared here because Fit makes a new fixture on each rescale and has to give it the
  // same friction again.
  float friction = kStaticFriction;
  ShapePose pose;         // where it was last put; the height is kept here, Box2D has none
  float placedAngle = 0;  // Box2D's angle at that moment
};

namespace {
Box2DBackend::Footprint* TagOf(const b2Fixture* fixture);
}

// filter is declared before world so that it is destroyed after it; the world keeps a pointer to
// it.
struct Box2DBackend::World {
  struct LayerFilter : b2ContactFilter {
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  };
  // The plane is seen from above, so gravity has no direction in it and is zero.
  World() : world(b2Vec2(0.0f, 0.0f)) {
    // Driven bodies move every frame; nothing sleeps. No continuous collision, as in Bullet.
    world.SetAllowSleeping(false);
    world.SetContinuousPhysics(false);
    world.SetContactFilter(&filter);
  }
  LayerFilter filter;
  b2World world;
};

namespace {
// Never null for fixtures of this world: Fit is the one place that creates them, and it stores the
// address each time.
Box2DBackend::Footprint* TagOf(const b2Fixture* fixture) {
  return reinterpret_cast<Box2DBackend::Footprint*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}
}  // namespace

bool Box2DBackend::World::LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const Footprint* fa = TagOf(a);
  const Footprint* fb = TagOf(b);
  // Both sides must accept each other. Group 1 with mask 2 meets group 2 with mask 1, but not
  // group 2 with mask 4.
  return (fa->group & fb->mask) != 0 && (fb->group & fa->mask) != 0;
}

Box2DBackend::Box2DBackend(const PhysicsSettings& settings) : settings_(settings), world_(std::make_unique<World>()) {}

Box2DBackend::~Box2DBackend() = default;

Box2DBackend::Footprint* Box2DBackend::FootprintOf(const std::unique_ptr<PhysicsNative>& native) const {
  // The cast is valid only after Owns has confirmed that this backend made the native.
  return Owns(native.get()) ? static_cast<Footprint*>(native.get()) : nullptr;
}

// Reuses the Footprint of an earlier insert, or replaces whatever native the component held, which
// destroys that one. Callers overwrite body without looking at it, so a component must be
// extracted before it is inserted again.
Box2DBackend::Footprint& Box2DBackend::MakeFootprint(std::unique_ptr<PhysicsNative>& native, Collider& collider) {
  if (Footprint* existing = FootprintOf(native)) {
    existing->collider = &collider;
    return *existing;
  }
  auto made = std::make_unique<Footprint>(Generation(), collider);
  Footprint& footprint = *made;
  native = std::move(made);
  return footprint;
}

// Needs a body in the world. The full pose is remembered next to the angle derived from it, so
// that BodyPose can measure the turn since this moment.
void Box2DBackend::Place(Footprint& footprint, const ShapePose& pose) {
  footprint.pose = pose;
  footprint.placedAngle = PlaneAngle(pose.rotation);
  footprint.body->SetTransform(OnPlane(pose.center), footprint.placedAngle);
}

// Replaces the fixture with one for the given scale, using the collider's current Spec, trigger
// flag and the stored friction. Contacts of the old fixture go with it, so CollectTouching sees
// them again only after the next Step.
void Box2DBackend::Fit(Footprint& footprint, const glm::vec3& scale) {
  if (footprint.fixture) footprint.body->DestroyFixture(footprint.fixture);
  const Collider& collider = *footprint.collider;
  const ShapeSpec spec = collider.Spec();
  // A mirrored object has negative scale; sizes need its absolute value.
  const glm::vec3 s = glm::abs(scale);
  b2CircleShape circle;
  b2PolygonShape box;
  b2FixtureDef def;
  switch (spec.kind) {
    case ShapeKind::Sphere:
      circle.m_radius = spec.radius * std::max({s.x, s.y, s.z});
      def.shape = &circle;
      break;
    case ShapeKind::Capsule: {
      // Radius scaled as Bullet scales it: along the axis two after the capsule's.
      const int axis = std::clamp(spec.direction, 0, 2);
      // Axis 0 takes the z scale, axis 1 the x scale and axis 2 the y scale.
      const float r = spec.radius * s[(axis + 2) % 3];
      if (axis == 1) {
        circle.m_radius = r;
        def.shape = &circle;
      } else {
        // The height includes the round ends, so half of it reaches the tip. Height 2 and radius
        // 0.5 along x at scale 1 give a rectangle with half sizes 1 and 0.5, its corners square.
        const float half = spec.height * 0.5f * s[axis];
        box.SetAsBox(axis == 0 ? half : r, axis == 0 ? r : half);
        def.shape = &box;
      }
      break;
    }
    case ShapeKind::Box:
    case ShapeKind::Plane:
      // SetAsBox takes half sizes: size.x 4 at scale 0.5 gives 1.
      box.SetAsBox(spec.size.x * 0.5f * s.x, spec.size.z * 0.5f * s.z);
      def.shape = &box;
      break;
  }
  def.density = 0.0f;  // the body's mass is set whole (ApplyMass)
  // Both sides hold squares, so 0.5 against 0.4 mixes as sqrt(0.25 * 0.16) = 0.2, the plain
  // product.
  def.friction = Box2DFriction(footprint.friction);
  def.isSensor = collider.isTrigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&footprint);
  // Box2D copies the shape and the definition, so the locals above may go out of scope.
  footprint.fixture = footprint.body->CreateFixture(&def);
}

void Box2DBackend::InsertBody(RigidBody& body, const ShapePose& pose, int group, int mask) {
  Collider& collider = *body.collider_;
  Footprint& footprint = MakeFootprint(body.native_, collider);
  footprint.group = group;
  footprint.mask = mask;
  footprint.friction = body.friction;
  b2BodyDef def;
  def.type = b2_dynamicBody;
  def.allowSleep = false;
  footprint.body = world_->world.CreateBody(&def);
  // Placing comes before Fit so that the fixture is created where the body stands. ApplyMass comes
  // last because it needs the fixture's shape. The new b2Body starts at rest.
  Place(footprint, pose);
  collider.lastScale_ = collider.transform().LossyScale();
  Fit(footprint, collider.lastScale_);
  ApplyMass(body);
}

void Box2DBackend::ExtractBody(RigidBody& body) {
  Footprint* footprint = FootprintOf(body.native_);
  if (!footprint || !footprint->body) return;
  world_->world.DestroyBody(footprint->body);
  // DestroyBody has freed the fixture too, so both pointers are cleared.
  footprint->body = nullptr;
  footprint->fixture = nullptr;
}

void Box2DBackend::InsertCollider(Collider& collider, const ShapePose& pose, int group, int mask) {
  // Planes are kept as bare pointers, so a plane must be extracted before it is destroyed.
  if (dynamic_cast<const PlaneCollider*>(&collider)) {
    planes_.push_back(&collider);
    return;
  }
  Footprint& footprint = MakeFootprint(collider.native_, collider);
  footprint.group = group;
  footprint.mask = mask;
  footprint.friction = kStaticFriction;
  b2BodyDef def;
  // A trigger is moved with its object every step; it meets bodies, not other triggers or statics.
  def.type = collider.isTrigger ? b2_kinematicBody : b2_staticBody;
  footprint.body = world_->world.CreateBody(&def);
  Place(footprint, pose);
  collider.lastScale_ = collider.transform().LossyScale();
  Fit(footprint, collider.lastScale_);
}

void Box2DBackend::ExtractCollider(Collider& collider) {
  if (dynamic_cast<const PlaneCollider*>(&collider)) {
    planes_.erase(std::remove(planes_.begin(), planes_.end(), &collider), planes_.end());
    return;
  }
  Footprint* footprint = FootprintOf(collider.native_);
  if (!footprint || !footprint->body) return;
  world_->world.DestroyBody(footprint->body);
  footprint->body = nullptr;
  footprint->fixture = nullptr;
}

void Box2DBackend::ApplyMass(RigidBody& body) {
  Footprint* footprint = FootprintOf(body.native_);
  if (!footprint || !footprint->body) return;
  b2Body& b = *footprint->body;
  // Changing the type or the fixed rotation makes Box2D recompute the mass, so both come before
  // SetMassData.
  b.SetType(body.isKinematic ? b2_kinematicBody : b2_dynamicBody);
  b.SetFixedRotation(body.freezeRotation);
  b.SetLinearDamping(Box2DDamping(body.drag));
  footprint->friction = body.friction;
  footprint->fixture->SetFriction(Box2DFriction(body.friction));
  if (body.isKinematic) return;
  // The turning inertia of the footprint as a flat plate of the body's mass.
  b2MassData mass;
  footprint->fixture->GetShape()->ComputeMass(&mass, 1.0f);
  // At density 1 the computed mass equals the area. A 2 by 2 square has area 4 and inertia 2.67;
  // for a body of mass 10 that scales to 2.67 * 10 / 4 = 6.67.
  const float area = mass.mass;
  mass.mass = body.mass;
  mass.I = area > 0.0f ? mass.I * body.mass / area : 0.0f;
  mass.center = b2Vec2(0.0f, 0.0f);
  b.SetMassData(&mass);
}

void Box2DBackend::PlaceBody(RigidBody& body, const ShapePose& pose) {
  if (Footprint* footprint = FootprintOf(body.native_); footprint && footprint->body) Place(*footprint, pose);
}

// The body must be in the world; unlike Velocity, there is no fallback.
ShapePose Box2DBackend::BodyPose(const RigidBody& body) const {
  const Footprint& footprint = *FootprintOf(body.native_);
  const b2Body& b = *footprint.body;
  const b2Vec2 at = b.GetPosition();
  // What it turned since it was put down, about the vertical, on top of how it was put down.
  const float turned = b.GetAngle() - footprint.placedAngle;
  const glm::quat rotation =
      turned == 0.0f ? footprint.pose.rotation : glm::angleAxis(-turned, kUp) * footprint.pose.rotation;
  return {{at.x, footprint.pose.center.y, at.y}, rotation};
}

glm::vec3 Box2DBackend::Velocity(const RigidBody& body) const {
  const Footprint* footprint = FootprintOf(body.native_);
  if (!footprint || !footprint->body) return glm::vec3(0.0f);
  const b2Vec2 v = footprint->body->GetLinearVelocity();
  return {v.x, 0.0f, v.y};
}

void Box2DBackend::SetVelocity(RigidBody& body, const glm::vec3& velocity) {
  Footprint* footprint = FootprintOf(body.native_);
  if (footprint && footprint->body) footprint->body->SetLinearVelocity(OnPlane(velocity));
}

// A collider may have a fixture of its own, as a static or trigger, or give a body its shape;
// whichever is in the world is refitted.
void Box2DBackend::Rescale(Collider& collider, const glm::vec3& scale) {
  collider.lastScale_ = scale;
  if (Footprint* own = FootprintOf(collider.native_); own && own->body) Fit(*own, scale);
  RigidBody* body = collider.shapedBody_;
  if (!body) return;
  if (Footprint* shaped = FootprintOf(body->native_); shaped && shaped->body) {
    Fit(*shaped, scale);
    ApplyMass(*body);  // a new fixture leaves Box2D's own guess at the mass
  }
}

void Box2DBackend::MoveCollider(Collider& collider, const ShapePose& pose, bool always) {
  Footprint* footprint = FootprintOf(collider.native_);
  if (!footprint || !footprint->body) return;  // a plane: nothing to move
  // Compares with the pose last handed in, not with Box2D's angle, so an unmoved collider matches
  // exactly.
  if (!always && pose.center == footprint->pose.center && pose.rotation == footprint->pose.rotation) return;
  Place(*footprint, pose);
}

void Box2DBackend::Step(float dt) { world_->world.Step(dt, settings_.solverIterations, kPositionIterations); }

void Box2DBackend::CollectTouching(std::vector<TouchingPair>& out) const {
  // The list also holds pairs whose bounds overlap without contact, hence the IsTouching test.
  // Pairs are appended to out, and planes never appear.
  for (const b2Contact* c = world_->world.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    out.push_back({TagOf(c->GetFixtureA())->collider, TagOf(c->GetFixtureB())->collider});
  }
}

namespace {
// Whether a world-space height lies within the collider's own, standing where it was put.
bool WithinHeight(const Box2DBackend::Footprint& footprint, float y) {
  const Collider& c = *footprint.collider;
  const float extent = c.ExtentBelowCenter(c.transform().Rotation(), c.transform().LossyScale());
  // The extent below the centre is used upwards as well: centre 1 and extent 1 accept heights from
  // 0 to 2.
  return std::abs(y - footprint.pose.center.y) <= extent;
}

struct ClosestRay : b2RayCastCallback {
  glm::vec3 origin;
  glm::vec3 direction;
  float maxDistance;
  QueryFilter filter;
  Collider* found = nullptr;
  float fraction = 1.0f;
  glm::vec3 normal{0.0f};
  float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2& n, float at) override {
    const Box2DBackend::Footprint& footprint = *TagOf(fixture);
    // Returning -1 tells Box2D to ignore this fixture and go on with the ray at its present
    // length.
    if ((footprint.group & static_cast<int>(filter.layerMask)) == 0) return -1.0f;
    if (fixture->IsSensor() && !filter.hitTriggers) return -1.0f;
    // A ray over or under the shape misses it, whatever its footprint.
    if (!WithinHeight(footprint, origin.y + direction.y * at * maxDistance)) return -1.0f;
    found = footprint.collider;
    fraction = at;
    normal = {n.x, 0.0f, n.y};
    // Cuts the ray off at this hit, so later reports can only be nearer and the last one stored is
    // the closest.
    return at;
  }
};

struct SphereQuery : b2QueryCallback {
  glm::vec3 center;
  float radius;
  QueryFilter filter;
  std::vector<Collider*>* out;
  bool ReportFixture(b2Fixture* fixture) override {
    const Box2DBackend::Footprint& footprint = *TagOf(fixture);
    if ((footprint.group & static_cast<int>(filter.layerMask)) == 0) return true;
    if (fixture->IsSensor() && !filter.hitTriggers) return true;
    // Box2D reports by bounding box only; the collider's own 3D test decides. Returning true keeps
    // the query going.
    if (footprint.collider->TouchesSphere(center, radius)) out->push_back(footprint.collider);
    return true;
  }
};
}  // namespace

// direction must have length 1 for hit.distance to be a distance. hit is left untouched when
// nothing is found.
bool Box2DBackend::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           const QueryFilter& filter) const {
  ClosestRay ray;
  ray.origin = origin;
  ray.direction = direction;
  ray.maxDistance = maxDistance;
  ray.filter = filter;
  const glm::vec3 to = origin + direction * maxDistance;
  // A ray straight up or down has no footprint to follow: only the ground can meet it.
  const b2Vec2 from2 = OnPlane(origin);
  const b2Vec2 to2 = OnPlane(to);
  if ((to2 - from2).LengthSquared() > b2_epsilon) world_->world.RayCast(&ray, from2, to2);
  for (Collider* plane : planes_) {
    if (!OnLayers(*plane, filter.layerMask) || (plane->isTrigger && !filter.hitTriggers)) continue;
    const glm::vec3 up = plane->transform().Up();
    const float toward = glm::dot(direction, up);
    if (std::abs(toward) < 1e-9f) continue;
    // From height 10 straight down to ground at 0, toward is -1 and the distance -10 / -1 = 10.
    // With maxDistance 20 that is fraction 0.5, which replaces a fixture hit at 0.6; on a tie the
    // earlier hit stays.
    const float distance = glm::dot(plane->WorldCenter() - origin, up) / toward;
    if (distance < 0.0f || distance > maxDistance || distance / maxDistance >= ray.fraction) continue;
    ray.found = plane;
    ray.fraction = distance / maxDistance;
    ray.normal = toward < 0.0f ? up : -up;  // facing the ray
  }
  if (!ray.found) return false;
  hit.collider = ray.found;
  hit.distance = ray.fraction * maxDistance;
  hit.point = origin + direction * hit.distance;
  hit.normal = ray.normal;
  return true;
}

void Box2DBackend::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                 const QueryFilter& filter) const {
  SphereQuery query;
  query.center = center;
  query.radius = radius;
  query.filter = filter;
  query.out = &out;
  b2AABB box;
  box.lowerBound = b2Vec2(center.x - radius, center.z - radius);
  box.upperBound = b2Vec2(center.x + radius, center.z + radius);
  // The square around the sphere only gathers candidates. Hits are appended, so out keeps what it
  // held before.
  world_->world.QueryAABB(&query, box);
  for (Collider* plane : planes_) {
    if (!OnLayers(*plane, filter.layerMask) || (plane->isTrigger && !filter.hitTriggers)) continue;
    if (plane->TouchesSphere(center, radius)) out.push_back(plane);
  }
}

}  // namespace engine
