#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Box2DBackend.h"
#include "engine/physics/BulletBackend.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {
uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

ShapePose PoseOf(const Transform& t, const glm::vec3& localCenter) {
  const Transform::Pose pose = t.WorldPose();
  return {pose.position + pose.rotation * (pose.scale * localCenter), pose.rotation};
}

std::unique_ptr<PhysicsBackend> MakeBackend(const PhysicsSettings& settings) {
  if (settings.library == PhysicsLibrary::Box2D) return std::make_unique<Box2DBackend>(settings);
  return std::make_unique<BulletBackend>(settings);
}
}  // namespace

PhysicsWorld::PhysicsWorld(PhysicsSettings settings) : settings_(settings), backend_(MakeBackend(settings_)) {
  layerMasks_.fill(~0u);
}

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
  for (RigidBody* body : bodies_) backend_->ExtractBody(*body);
  for (auto* list : {&statics_, &triggers_}) {
    for (Collider* c : *list) backend_->ExtractCollider(*c);
  }
}

void PhysicsWorld::PutAllIn() {
  for (RigidBody* body : bodies_) {
    const int layer = body->gameObject().layer;
    backend_->InsertBody(*body, PlaceForPlay(*body), GroupOf(layer), MaskOf(layer));
  }
  for (auto* list : {&statics_, &triggers_}) {
    for (Collider* c : *list)
      backend_->InsertCollider(*c, PoseOf(c->transform(), c->center), GroupOf(c->gameObject().layer), MaskOf(*c));
  }
}

void PhysicsWorld::Configure(const PhysicsSettings& settings) {
  // The libraries fix the broadphase when the world is built, so a new world takes everything over
  // (at rest); what the old one made for the components is rebuilt as each goes in.
  TakeAllOut();
  settings_ = settings;
  backend_ = MakeBackend(settings_);
  PutAllIn();
}

ShapePose PhysicsWorld::PlaceForPlay(RigidBody& body) {
  Transform& t = body.transform();
  if (settings_.flatArena) {
    // Resting on the ground: the lowest point of the shape (upright, turned only about the vertical) on it.
    const Collider& shape = *body.collider_;
    const glm::quat rotation = t.Rotation();
    const glm::vec3 scale = t.LossyScale();
    const float low = (rotation * (scale * shape.center)).y - shape.ExtentBelowCenter(rotation, scale);
    const glm::vec3 at = t.Position();
    t.SetPosition({at.x, settings_.groundHeight - low, at.z});
  }
  body.lastPosition_ = t.Position();
  return PoseOf(t, body.collider_->center);
}

int PhysicsWorld::MaskOf(const Collider& collider) const {
  // On a flat arena nothing rests on the ground: it answers rays and overlaps but meets no body.
  if (settings_.flatArena && dynamic_cast<const PlaneCollider*>(&collider)) return 0;
  return MaskOf(collider.gameObject().layer);
}

PhysicsWorld& Physics(const Component& component) { return component.gameObject().engine().Get<PhysicsWorld>(); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  auto set = [this, collide](int row, int column) {
    if (collide)
      layerMasks_[static_cast<size_t>(row)] |= 1u << column;
    else
      layerMasks_[static_cast<size_t>(row)] &= ~(1u << column);
  };
  set(a, b);
  set(b, a);
}

void PhysicsWorld::AddBody(RigidBody& body) {
  if (body.InWorld()) return;
  if (!body.FindShape()) return;
  // A collider enabled before its body was added stood alone as a static; the body takes it over.
  if (body.collider_->worldIndex_ >= 0) RemoveCollider(*body.collider_);
  if (body.collider_->physicsId_ == 0) body.collider_->physicsId_ = nextPhysicsId_++;
  body.pendingVelocityChange_ = glm::vec3(0.0f);
  const int layer = body.gameObject().layer;
  // A body taken from a pool starts at rest wherever it was put.
  backend_->InsertBody(body, PlaceForPlay(body), GroupOf(layer), MaskOf(layer));
  body.worldIndex_ = static_cast<int>(bodies_.size());
  body.world_ = this;
  bodies_.push_back(&body);
}

void PhysicsWorld::RemoveBody(RigidBody& body) {
  if (!body.InWorld()) return;
  backend_->ExtractBody(body);
  SwapRemove(bodies_, body);
  body.world_ = nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (collider.worldIndex_ >= 0) return;
  if (!collider.isTrigger && collider.gameObject().GetComponent<RigidBody>()) return;  // the body carries it
  if (collider.physicsId_ == 0) collider.physicsId_ = nextPhysicsId_++;
  backend_->InsertCollider(collider, PoseOf(collider.transform(), collider.center),
                           GroupOf(collider.gameObject().layer), MaskOf(collider));
  collider.listedAsTrigger_ = collider.isTrigger;
  auto& list = collider.isTrigger ? triggers_ : statics_;
  collider.worldIndex_ = static_cast<int>(list.size());
  collider.world_ = this;
  list.push_back(&collider);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.worldIndex_ < 0) return;
  backend_->ExtractCollider(collider);
  SwapRemove(collider.listedAsTrigger_ ? triggers_ : statics_, collider);
  collider.world_ = nullptr;
}

glm::vec3 PhysicsWorld::VelocityOf(const RigidBody& body) const { return backend_->Velocity(body); }

void PhysicsWorld::SetVelocityOf(RigidBody& body, const glm::vec3& velocity) {
  backend_->SetVelocity(body, settings_.flatArena ? glm::vec3(velocity.x, 0.0f, velocity.z) : velocity);
}

void PhysicsWorld::ApplyMass(RigidBody& body) { backend_->ApplyMass(body); }

void PhysicsWorld::SyncBeforeStep() {
  for (RigidBody* body : bodies_) {
    Collider& shape = *body->collider_;
    const glm::vec3 scale = body->transform().LossyScale();
    if (scale != shape.lastScale_) backend_->Rescale(shape, scale);
    // The game moved the object itself (placing a pooled body): the body jumps there.
    if (body->transform().Position() != body->lastPosition_) backend_->PlaceBody(*body, PlaceForPlay(*body));
    if (settings_.flatArena) body->pendingVelocityChange_.y = 0.0f;
    body->appliedVelocityChange_ = body->pendingVelocityChange_;
    if (body->pendingVelocityChange_ != glm::vec3(0.0f)) {
      backend_->SetVelocity(*body, backend_->Velocity(*body) + body->pendingVelocityChange_);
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
  if (rescaled) backend_->Rescale(c, scale);
  backend_->MoveCollider(c, PoseOf(c.transform(), c.center), always || rescaled);
}

void PhysicsWorld::SyncAfterStep() {
  for (RigidBody* body : bodies_) {
    const ShapePose pose = backend_->BodyPose(*body);
    Transform& t = body->transform();
    if (!body->freezeRotation) t.SetRotation(pose.rotation);
    const glm::vec3 offset = t.Rotation() * (t.LossyScale() * body->collider_->center);
    t.SetPosition(pose.center - offset);
    body->lastPosition_ = t.Position();
  }
}

void PhysicsWorld::FixedStep(float dt) {
  SyncBeforeStep();
  backend_->Step(dt);
  SyncAfterStep();
  CollectBegunContacts();
}

void PhysicsWorld::CollectBegunContacts() {
  touchingNow_.clear();
  backend_->CollectTouching(touchingNow_);
  keyedNow_.clear();
  for (const TouchingPair& pair : touchingNow_) {
    Collider* a = pair.a;
    Collider* b = pair.b;
    if (b->physicsId_ < a->physicsId_) std::swap(a, b);
    keyedNow_.push_back({PairKey(a->physicsId_, b->physicsId_), a, b});
  }
  // Sorted by the colliders' ids, so callbacks come in the same order on every run.
  std::sort(keyedNow_.begin(), keyedNow_.end());
  begun_.clear();
  nowTouching_.clear();
  for (const KeyedPair& pair : keyedNow_) {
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
  return backend_->Raycast(origin, glm::normalize(direction), maxDistance, hit,
                           {layerMask, settings_.queriesHitTriggers});
}

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                 unsigned layerMask) const {
  out.clear();
  backend_->OverlapSphere(center, radius, out, {layerMask, settings_.queriesHitTriggers});
}

}  // namespace engine
