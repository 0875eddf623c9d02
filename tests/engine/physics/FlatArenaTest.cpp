// The flat arena setting and the broadphase choice, on both broadphases, through the world's real
// step and contact dispatch; and the scene component that sets them.
#include <gtest/gtest.h>

#include "FlatArenaSettings.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

using engine::Broadphase;
using engine::GameObject;

// Points at the running test's events. The handler below uses it unchecked, so it is valid only
// between SetUp and TearDown.
std::vector<std::string>* sink = nullptr;

class ContactLog : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    sink->push_back(gameObject().name + "<-" + c.gameObject->name);
  }
};

class FlatArenaTest : public ::testing::TestWithParam<Broadphase> {
 protected:
  void SetUp() override {
    sink = &events;
    physics().Configure(test::FlatArenaSettings(GetParam()));
    GameObject& ground = world.engine().CreateObject("Ground");
    ground.AddComponent<engine::PlaneCollider>();
    // The ground listens too, so a contact between it and a body would show up in events from
    // either side.
    ground.AddComponent<ContactLog>();
  }
  void TearDown() override { sink = nullptr; }

  engine::PhysicsWorld& physics() { return world.engine().Get<engine::PhysicsWorld>(); }

  // An upright capsule of radius 1 and height 4, scaled by scale: it rests with its centre 2 * scale up.
  GameObject& Capsule(const std::string& name, glm::vec3 at, float scale = 1.0f) {
    GameObject& obj = world.engine().CreateObject(name);
    // Kept inactive until the shape, the scale and the body are all set, so the world never sees a
    // half-built capsule.
    obj.SetActive(false);
    obj.transform().SetPosition(at);
    obj.transform().SetLocalScale(glm::vec3(scale));
    auto* shape = obj.AddComponent<engine::CapsuleCollider>();
    shape->radius = 1.0f;
    shape->height = 4.0f;
    auto* body = obj.AddComponent<engine::RigidBody>();
    body->useGravity = true;  // the flat arena overrides it
    // Left free on purpose, like gravity above: a capsule that stays upright then owes it to the
    // flat arena and not to its own settings.
    body->freezeRotation = false;
    obj.AddComponent<ContactLog>();
    obj.SetActive(true);
    return obj;
  }

  test::TestWorld world;
  std::vector<std::string> events;
};

// One body starts above its resting height and one below the ground, and a single step must settle
// both. High rests at 4 / 2 = 2; Sunk, at scale 0.5, rests at 1.
TEST_P(FlatArenaTest, BodiesRestOnTheGroundWhereverTheyArePut) {
  GameObject& high = Capsule("High", {0, 30, 0});
  GameObject& sunk = Capsule("Sunk", {10, -3, 0}, 0.5f);
  world.Step();
  EXPECT_NEAR(high.transform().Position().y, 2.0f, 1e-4);
  EXPECT_NEAR(sunk.transform().Position().y, 1.0f, 1e-4);

  // Moved by the game (a capture, a pool take) it lands on the ground again.
  high.transform().SetPosition({20, 7, 5});
  world.Step();
  EXPECT_NEAR(high.transform().Position().x, 20.0f, 1e-4);
  EXPECT_NEAR(high.transform().Position().y, 2.0f, 1e-4);
}

TEST_P(FlatArenaTest, BodiesMoveOnlyAlongTheGroundAndTurnOnlyAboutTheVertical) {
  GameObject& a = Capsule("A", {0, 0, 0});
  // The 0.8 offset is less than the two radii together, 2, so the capsules do meet, but off
  // centre, which would tip or spin a free body. They touch when their centres are about 1.83
  // apart along x, so B covers some 4.17 units first, about 0.7 s at speed 6 and well inside the 2
  // seconds run.
  GameObject& b = Capsule("B", {6, 0, 0.8f});
  auto* body = b.GetComponent<engine::RigidBody>();
  body->AddVelocityChange({-6, 4, 0});  // an upward part, and an off-centre hit
  world.StepSeconds(2.0);
  for (GameObject* obj : {&a, &b}) {
    EXPECT_NEAR(obj->transform().Position().y, 2.0f, 1e-4) << obj->name;
    EXPECT_NEAR(glm::dot(obj->transform().Up(), glm::vec3(0, 1, 0)), 1.0f, 1e-4) << obj->name << " stays upright";
  }
  EXPECT_NEAR(body->Velocity().y, 0.0f, 1e-5);
  EXPECT_LT(a.transform().Position().x, -0.1f) << "the hit pushed A along the ground";
  // They met once; the ground met neither, though both stand on it.
  EXPECT_EQ(events, (std::vector<std::string>{"A<-B", "B<-A"}));
}

TEST_P(FlatArenaTest, TheGroundStillAnswersRaysAndOverlaps) {
  Capsule("Body", {0, 0, 0});
  world.Step();
  engine::RaycastHit hit;
  // Nothing else stands at x = 30, so the ray falls 10 units to the ground at height 0.
  ASSERT_TRUE(physics().Raycast({30, 10, 0}, {0, -1, 0}, 20.0f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Ground");
  EXPECT_NEAR(hit.distance, 10.0f, 1e-3);
  // Height 2 is the middle of the resting capsule, which the step above has lifted from where it
  // was put.
  ASSERT_TRUE(physics().Raycast({-10, 2, 0}, {1, 0, 0}, 20.0f, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Body");
  std::vector<engine::Collider*> found;
  // The sphere spans heights -0.5 to 1.5, so it reaches both the ground and the lower part of the
  // capsule.
  physics().OverlapSphere({0, 0.5f, 0}, 1.0f, found);
  std::vector<std::string> names;
  for (auto* c : found) names.push_back(c->gameObject().name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Body", "Ground"}));
}

INSTANTIATE_TEST_SUITE_P(Broadphases, FlatArenaTest,
                         ::testing::Values(Broadphase::DynamicTree, Broadphase::SweepAndPrune), [](const auto& info) {
                           return std::string(info.param == Broadphase::DynamicTree ? "DynamicTree" : "SweepAndPrune");
                         });

// The world starts with the default settings and a ball that has begun to fall, and is then
// switched to a flat arena on the other broadphase while its objects stay in place.
TEST(PhysicsSceneSettings, ReconfiguringKeepsWhatIsInTheWorld) {
  test::TestWorld world;
  GameObject& ball = world.engine().CreateObject("Ball");
  ball.AddComponent<engine::SphereCollider>();
  ball.AddComponent<engine::RigidBody>()->useGravity = true;
  GameObject& wall = world.engine().CreateObject("Wall");
  wall.transform().SetPosition({0, 0, 10});
  wall.AddComponent<engine::BoxCollider>()->size = {10, 10, 1};
  world.Step();

  GameObject& settings = world.engine().CreateObject("Physics");
  settings.SetActive(false);
  auto* scene = settings.AddComponent<engine::PhysicsScene>();
  scene->flatArena = true;
  scene->broadphase = "SweepAndPrune";
  // The scene component passes its fields to the physics world on activation, so they have to be
  // filled in before this.
  settings.SetActive(true);
  const engine::PhysicsSettings& now = world.engine().Get<engine::PhysicsWorld>().Settings();
  EXPECT_TRUE(now.flatArena);
  EXPECT_EQ(now.broadphase, Broadphase::SweepAndPrune);
  world.Step(30);
  // The wall has a collider but no RigidBody, so the ball is the one body counted.
  EXPECT_EQ(world.engine().Get<engine::PhysicsWorld>().BodyCount(), 1);
  // No ground collider was added to this world; the resting height comes from the flat arena
  // setting itself.
  EXPECT_NEAR(ball.transform().Position().y, 0.5f, 1e-4) << "on the ground, and no longer falling";
  engine::RaycastHit hit;
  EXPECT_TRUE(world.engine().Get<engine::PhysicsWorld>().Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, hit));
}

// One case of a scene setting that must be refused: each row spoils a single field and keeps the
// others valid, and logged is the piece of text the log must contain.
struct BadSetting {
  const char* name;
  const char* broadphase;
  glm::vec3 worldMax;
  int solverIterations;
  const char* logged;
};

// GoogleTest finds this by the argument's type and prints the case name; otherwise it would dump
// the struct's raw bytes, pointers included.
void PrintTo(const BadSetting& c, std::ostream* os) { *os << c.name; }

class BadSettingTest : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettingTest, IsLoggedAndLeavesASoundWorld) {
  const BadSetting& c = GetParam();
  test::TestWorld world;
  GameObject& obj = world.engine().CreateObject("Physics");
  obj.SetActive(false);
  auto* scene = obj.AddComponent<engine::PhysicsScene>();
  scene->broadphase = c.broadphase;
  scene->worldMax = c.worldMax;
  scene->solverIterations = c.solverIterations;
  obj.SetActive(true);
  EXPECT_TRUE(world.log().Contains(c.logged)) << c.logged;
  // The EmptyBounds case names SweepAndPrune, which is a known broadphase, and still ends up on
  // DynamicTree: bad bounds cost the choice of broadphase as well.
  EXPECT_EQ(world.engine().Get<engine::PhysicsWorld>().Settings().broadphase, Broadphase::DynamicTree);
  // For NoSolverPasses this shows that the 0 asked for did not reach the world; the other cases
  // ask for 10 anyway.
  EXPECT_EQ(world.engine().Get<engine::PhysicsWorld>().Settings().solverIterations, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettingTest,
                         ::testing::Values(BadSetting{"UnknownBroadphase", "Octree", glm::vec3(1000), 10,
                                                      "unknown broadphase \"Octree\""},
                                           BadSetting{"EmptyBounds", "SweepAndPrune", glm::vec3(-1000), 10,
                                                      "worldMin must be below worldMax"},
                                           BadSetting{"NoSolverPasses", "DynamicTree", glm::vec3(1000), 0,
                                                      "solverIterations must be 1 or more"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
