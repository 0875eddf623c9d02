// Colliders and bodies destroyed or switched off at any moment, contact handlers included, and
// worlds that keep their state to themselves. Run under the sanitizer build: most faults here are
// reads of freed memory that the release build survives by luck.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

using engine::GameObject;

std::vector<std::string>* sink = nullptr;

/// Records every contact its object hears, naming a side destroyed by an earlier handler "gone".
class ContactLog : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    sink->push_back(gameObject().name + "<-" + (c.gameObject ? c.gameObject->name : "gone"));
  }
  void OnTriggerEnter(engine::Collider& other) override {
    sink->push_back(gameObject().name + "<-" + other.gameObject().name);
  }
};

/// Does something to a chosen object on its first contact, before the ContactLog after it hears
/// it; then says when the contact's other side is gone.
class Meddler : public engine::Component {
 public:
  std::function<void(engine::Engine&)> action;
  void OnCollisionEnter(const engine::Collision& c) override {
    const std::string self = gameObject().name;
    // The action may destroy this very component: nothing of it is read after.
    if (Act() && !c.gameObject) sink->push_back(self + " saw the other side go");
  }
  void OnTriggerEnter(engine::Collider&) override { Act(); }

 private:
  bool Act() {
    if (!action) return false;
    auto act = std::exchange(action, nullptr);
    act(gameObject().engine());
    return true;
  }
};

class PhysicsLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override { sink = &events; }
  void TearDown() override { sink = nullptr; }

  engine::PhysicsWorld& physics() { return world.engine().Get<engine::PhysicsWorld>(); }

  // Built switched off so the fields are set before the components enter the world.
  GameObject& Ball(const std::string& name, glm::vec3 at, bool trigger = false, bool meddles = false) {
    GameObject& b = world.engine().CreateObject(name);
    b.SetActive(false);
    b.transform().SetPosition(at);
    auto* shape = b.AddComponent<engine::SphereCollider>();
    shape->radius = 0.5f;
    shape->isTrigger = trigger;
    if (!trigger) b.AddComponent<engine::RigidBody>()->useGravity = false;
    if (meddles) b.AddComponent<Meddler>();
    b.AddComponent<ContactLog>();
    b.SetActive(true);
    return b;
  }

  std::vector<engine::Collider*> Overlapping(glm::vec3 at) {
    std::vector<engine::Collider*> found;
    physics().OverlapSphere(at, 0.1f, found);
    return found;
  }

  test::TestWorld world;
  std::vector<std::string> events;
};

// The body's Bullet object is built on its collider's shape; the collider going must not leave it
// stepping a freed shape, whether the object was in play at the time or comes back later.
struct ColliderLoss {
  const char* name;
  bool inactiveWhenDestroyed;
};

void PrintTo(const ColliderLoss& c, std::ostream* os) { *os << c.name; }

class ColliderLossTest : public PhysicsLifetimeTest, public ::testing::WithParamInterface<ColliderLoss> {};

TEST_P(ColliderLossTest, DestroyingABodysColliderTakesTheBodyOutOfTheWorld) {
  GameObject& ball = Ball("Ball", {0, 0, 0});
  auto* body = ball.GetComponent<engine::RigidBody>();
  body->AddVelocityChange({1, 0, 0});
  world.Step();
  if (GetParam().inactiveWhenDestroyed) ball.SetActive(false);
  engine::GameObject::Destroy(*ball.GetComponent<engine::SphereCollider>());
  world.Step();
  ball.SetActive(true);
  body->AddVelocityChange({1, 0, 0});
  world.Step(3);
  EXPECT_EQ(physics().BodyCount(), 0);
  EXPECT_FALSE(body->InWorld());
  EXPECT_EQ(body->ShapeCollider(), nullptr);
  EXPECT_TRUE(Overlapping({0, 0, 0}).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ColliderLossTest,
                         ::testing::Values(ColliderLoss{"WhileInPlay", false}, ColliderLoss{"WhileSwitchedOff", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsLifetimeTest, DestroyingABodyAloneLeavesItsColliderAsAStatic) {
  GameObject& ball = Ball("Ball", {0, 0, 0});
  world.Step();
  engine::GameObject::Destroy(*ball.GetComponent<engine::RigidBody>());
  world.Step(2);
  EXPECT_EQ(physics().BodyCount(), 0);
  const auto found = Overlapping({0, 0, 0});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], ball.GetComponent<engine::SphereCollider>());
  EXPECT_EQ(found[0]->attachedRigidbody(), nullptr);
  engine::RaycastHit hit;
  EXPECT_TRUE(physics().Raycast({0, 0, -5}, {0, 0, 1}, 10.0f, hit));

  // And it goes cleanly when its object does.
  world.engine().Destroy(ball);
  world.Step(2);
  EXPECT_TRUE(Overlapping({0, 0, 0}).empty());
}

TEST_F(PhysicsLifetimeTest, DestroyingAQueuedColliderWithItsObjectLeavesNothingInTheWorld) {
  GameObject& wall = world.engine().CreateObject("Wall");
  auto* shape = wall.AddComponent<engine::BoxCollider>();
  world.Step();
  engine::GameObject::Destroy(*shape);  // queued: it skips OnDisable when its whole object goes first
  world.engine().DestroyImmediate(wall);
  world.Step(2);
  EXPECT_TRUE(Overlapping({0, 0, 0}).empty());
}

// Two pairs begin touching in the same step; the first pair's handler, on A, meddles. Every pair
// sorts by creation order, so A-B is dispatched before C-D.
struct Meddling {
  const char* name;
  bool triggers;  // B and D are triggers, so the contacts are trigger contacts
  const char* target;
  bool destroy;  // else switch the target off
  std::vector<std::string> heard;
};

void PrintTo(const Meddling& c, std::ostream* os) { *os << c.name; }

// Inside a frame DestroyImmediate waits for the frame's end, so the step's contacts are all heard.
const std::vector<std::string> kAll = {"A<-B", "B<-A", "C<-D", "D<-C"};

class MeddlingTest : public PhysicsLifetimeTest, public ::testing::WithParamInterface<Meddling> {};

TEST_P(MeddlingTest, AHandlerMayDestroyOrSwitchOffAnyColliderOfTheStep) {
  const Meddling& c = GetParam();
  GameObject& a = Ball("A", {0, 0, 0}, false, true);
  Ball("B", {0.9f, 0, 0}, c.triggers);
  Ball("C", {10, 0, 0});
  Ball("D", {10.9f, 0, 0}, c.triggers);
  engine::Ref<GameObject> target = world.engine().Find(c.target);
  const bool destroy = c.destroy;
  a.GetComponent<Meddler>()->action = [target, destroy](engine::Engine& e) {
    if (destroy)
      e.DestroyImmediate(*target.Get());
    else
      target->SetActive(false);
  };
  world.Step();
  EXPECT_EQ(events, c.heard);
  EXPECT_EQ(static_cast<bool>(target), !c.destroy);
  world.Step(3);
  EXPECT_EQ(events, c.heard) << "no contact begins twice";
}

INSTANTIATE_TEST_SUITE_P(Cases, MeddlingTest,
                         ::testing::Values(Meddling{"DestroysALaterPair", false, "C", true, kAll},
                                           Meddling{"DestroysTheOtherSide", false, "B", true, kAll},
                                           Meddling{"DestroysItself", false, "A", true, kAll},
                                           Meddling{"SwitchesOffALaterPair", false, "C", false, {"A<-B", "B<-A"}},
                                           Meddling{"SwitchesOffTheOtherSide", false, "B", false, {"C<-D", "D<-C"}},
                                           Meddling{"DestroysALaterTrigger", true, "D", true, kAll},
                                           Meddling{"DestroysTheTrigger", true, "B", true, kAll},
                                           Meddling{"SwitchesOffTheTrigger", true, "B", false, {"C<-D", "D<-C"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorlds, EachWorldNumbersItsOwnColliders) {
  std::vector<uint32_t> ids;
  for (int run = 0; run < 2; ++run) {
    test::TestWorld world;
    GameObject& first = world.engine().CreateObject("First");
    first.AddComponent<engine::SphereCollider>();
    GameObject& second = world.engine().CreateObject("Second");
    second.AddComponent<engine::SphereCollider>();
    world.Step();
    ids.push_back(first.GetComponent<engine::Collider>()->PhysicsId());
    ids.push_back(second.GetComponent<engine::Collider>()->PhysicsId());
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 1, 2})) << "contact order must not depend on earlier worlds";
}

TEST(PhysicsWorlds, ComponentsJoinTheWorldOfTheirOwnEngine) {
  test::TestWorld older;
  test::TestWorld newer;
  GameObject& ball = older.engine().CreateObject("Ball");
  ball.AddComponent<engine::SphereCollider>();
  ball.AddComponent<engine::RigidBody>()->useGravity = false;
  older.Step();
  newer.Step();
  EXPECT_EQ(older.engine().Get<engine::PhysicsWorld>().BodyCount(), 1);
  EXPECT_EQ(newer.engine().Get<engine::PhysicsWorld>().BodyCount(), 0);
  older.engine().DestroyImmediate(ball);
  EXPECT_EQ(older.engine().Get<engine::PhysicsWorld>().BodyCount(), 0);
}

}  // namespace
