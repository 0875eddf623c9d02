/*
 * Builds a Box2D world from a snapshot of the arena seen from above, world x and z becoming the
 * plane's x and y. The constructor makes a body for each static collider except planes and for
 * each moving body, plus a sensor body for its trigger. Step adds the caller's velocity changes
 * and lets Box2D do the rest; positions are never set back to the game's.
 */
#include "BarePlanarWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace bench {
namespace {
b2Vec2 OnPlane(const glm::vec3& v) { return {v.x, v.z}; }

// The footprint the engine's Box2D world gives the collider, scaled as the game scales it.
void FitShape(const engine::Collider& collider, b2CircleShape& circle, b2PolygonShape& box, b2FixtureDef& def) {
  const engine::ShapeSpec spec = collider.Spec();
  const glm::vec3 s = glm::abs(collider.transform().LossyScale());
  if (spec.kind == engine::ShapeKind::Sphere || (spec.kind == engine::ShapeKind::Capsule && spec.direction == 1)) {
    // A sphere grows with its largest scale, an upright capsule with x alone: radius 0.5 at scale
    // (1, 2, 3) gives 1.5 and 0.5.
    circle.m_radius = spec.radius * (spec.kind == engine::ShapeKind::Sphere ? std::max({s.x, s.y, s.z}) : s.x);
    def.shape = &circle;
    return;
  }
  box.SetAsBox(spec.size.x * 0.5f * s.x, spec.size.z * 0.5f * s.z);
  def.shape = &box;
}

float Angle(const engine::Collider& collider) {
  const glm::vec3 forward = collider.transform().Rotation() * glm::vec3(0, 0, 1);
  // Facing +z gives 0 and facing +x gives -90 degrees, the turn that carries the plane's y axis
  // onto its x axis.
  return -std::atan2(forward.x, forward.z);
}
}  // namespace

struct BarePlanarWorld::Impl {
  b2World world{b2Vec2(0.0f, 0.0f)};
  int velocityIterations = 10;
  struct Driven {
    b2Body* body;
    b2Body* trigger;
  };
  std::vector<Driven> driven;
};

BarePlanarWorld::BarePlanarWorld(const ArenaSnapshot& snapshot, const engine::PhysicsSettings& settings)
    : impl_(std::make_unique<Impl>()) {
  Impl& w = *impl_;
  w.world.SetAllowSleeping(false);
  w.world.SetContinuousPhysics(false);
  w.velocityIterations = settings.solverIterations;
  auto add = [&w](const engine::Collider& collider, b2BodyType type, float friction, bool sensor) {
    b2BodyDef def;
    def.type = type;
    def.position = OnPlane(collider.WorldCenter());
    def.angle = Angle(collider);
    def.allowSleep = false;
    b2Body* body = w.world.CreateBody(&def);
    b2CircleShape circle;
    b2PolygonShape box;
    b2FixtureDef fixture;
    FitShape(collider, circle, box, fixture);
    // Box2D mixes friction as the square root of the product, so squaring yields the plain
    // product: 0.5 and 0.4 go in as 0.25 and 0.16, and sqrt(0.04) = 0.2.
    fixture.friction = friction * friction;
    fixture.isSensor = sensor;
    body->CreateFixture(&fixture);
    return body;
  };
  for (const engine::Collider* collider : snapshot.staticColliders) {
    if (!dynamic_cast<const engine::PlaneCollider*>(collider)) add(*collider, b2_staticBody, 0.5f, false);
  }
  for (const BodySpec& b : snapshot.bodies) {
    b2Body* body = add(*b.solid, b2_dynamicBody, b.friction, false);
    body->SetFixedRotation(true);
    body->SetLinearVelocity(OnPlane(b.velocity));
    const float kept = std::pow(1.0f - b.drag, 1.0f / 60.0f);
    // Box2D divides velocity by 1 + dt * damping each step, so this value keeps exactly the wanted
    // share: drag 0.5 keeps about 0.9885 a step, a damping of about 0.697. Drag has to stay below
    // 1.
    body->SetLinearDamping((1.0f / kept - 1.0f) * 60.0f);
    b2MassData mass{b.mass, b2Vec2(0.0f, 0.0f), 0.0f};
    // Comes after SetFixedRotation, which recomputes the mass from the fixtures and would discard
    // this one.
    body->SetMassData(&mass);
    b2Body* trigger = b.trigger ? add(*b.trigger, b2_kinematicBody, 0.5f, true) : nullptr;
    w.driven.push_back({body, trigger});
  }
}

BarePlanarWorld::~BarePlanarWorld() = default;

void BarePlanarWorld::Step(const glm::vec3* changes) {
  Impl& w = *impl_;
  // changes needs one entry per snapshot body, in the snapshot's order.
  for (size_t i = 0; i < w.driven.size(); ++i) {
    const Impl::Driven& d = w.driven[i];
    d.body->SetLinearVelocity(d.body->GetLinearVelocity() + OnPlane(changes[i]));
    // Triggers take the pose their body has before the step.
    if (d.trigger) d.trigger->SetTransform(d.body->GetPosition(), d.body->GetAngle());
  }
  w.world.Step(1.0f / 60.0f, w.velocityIterations, 3);
}

int BarePlanarWorld::BodyCount() const { return static_cast<int>(impl_->driven.size()); }

}  // namespace bench
