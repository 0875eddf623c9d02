/*
 * Runs small scenes through the engine's real step and checks falling, velocity changes, contact
 * and trigger callbacks, raycasts, sphere overlaps, switching off and teleporting. The fixture's
 * helpers build each object switched off, set its fields and then switch it on; a test then steps
 * the world and reads transforms, velocities or query results. Contacts travel another way: a
 * logging component on the spheres and balls appends a line per callback to the fixture's event
 * list through a static pointer, which is set before each test and cleared after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

using engine::GameObject;

/// Records every contact callback its object receives, in order.
class ContactLog : public engine::Component {
 public:
  // Shared by all instances, so components made by AddComponent need no wiring of their own. The
  // callbacks use it unchecked, so it must point at a live vector whenever the world steps.
  static inline std::vector<std::string>* sink = nullptr;
  // Reads the other side's name without a null check, which relies on no test here destroying an
  // object while contacts are handed out.
  void OnCollisionEnter(const engine::Collision& c) override {
    sink->push_back("collision " + gameObject().name + "<-" + c.gameObject->name);
  }
  void OnTriggerEnter(engine::Collider& other) override {
    sink->push_back("trigger " + gameObject().name + "<-" + other.gameObject().name);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override { ContactLog::sink = &events; }
  void TearDown() override { ContactLog::sink = nullptr; }

  // Built switched off so the components' fields are set before they enter the world.
  GameObject& Make(const std::string& name, glm::vec3 at) {
    GameObject& obj = world.engine().CreateObject(name);
    obj.SetActive(false);
    obj.transform().SetPosition(at);
    return obj;
  }

  // Has neither a body nor a log, so a box is a static whose own side of a contact leaves no
  // event.
  GameObject& Box(const std::string& name, glm::vec3 at, glm::vec3 size, int layer = engine::Layers::kDefault) {
    GameObject& box = Make(name, at);
    box.layer = layer;
    box.AddComponent<engine::BoxCollider>()->size = size;
    box.SetActive(true);
    return box;
  }

  // Has a log but no body: it stays where it is put and can serve as a trigger zone.
  GameObject& Sphere(const std::string& name, glm::vec3 at, float radius, bool trigger) {
    GameObject& obj = Make(name, at);
    auto* shape = obj.AddComponent<engine::SphereCollider>();
    shape->radius = radius;
    shape->isTrigger = trigger;
    obj.AddComponent<ContactLog>();
    obj.SetActive(true);
    return obj;
  }

  // Gravity is off by default, so balls placed at height 0 with no ground below them move only as
  // a test pushes them.
  GameObject& Ball(const std::string& name, glm::vec3 at, float radius = 0.5f, bool gravity = false) {
    GameObject& b = Make(name, at);
    b.AddComponent<engine::SphereCollider>()->radius = radius;
    b.AddComponent<engine::RigidBody>()->useGravity = gravity;
    b.AddComponent<ContactLog>();
    b.SetActive(true);
    return b;
  }

  test::TestWorld world;
  std::vector<std::string> events;
};

TEST_F(PhysicsTest, BodyFallsOntoTheGroundAndRestsOnIt) {
  Box("Ground", {0, -0.5f, 0}, {100, 1, 100});
  GameObject& ball = Ball("Ball", {0, 3, 0}, 0.5f, true);
  world.StepSeconds(2.0);
  // The ground's top is at y = 0, half its height above its centre, so a resting ball's centre
  // stands one radius, 0.5, above it.
  EXPECT_NEAR(ball.transform().Position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, VelocityChangeIgnoresMass) {
  GameObject& light = Ball("Light", {0, 0, 0});
  GameObject& heavy = Ball("Heavy", {10, 0, 0});
  heavy.GetComponent<engine::RigidBody>()->SetMass(100.0f);
  light.GetComponent<engine::RigidBody>()->AddVelocityChange({0, 0, 5});
  heavy.GetComponent<engine::RigidBody>()->AddVelocityChange({0, 0, 5});
  world.Step();
  EXPECT_NEAR(light.GetComponent<engine::RigidBody>()->Velocity().z, 5.0f, 1e-4);
  EXPECT_NEAR(heavy.GetComponent<engine::RigidBody>()->Velocity().z, 5.0f, 1e-4);
  world.Step(30);
  // One step and then 30 more make 31 steps of 1/60 s, about 2.58 units at speed 5.
  EXPECT_NEAR(light.transform().Position().z, 31 * 5.0f / 60.0f, 0.01f);
}

TEST_F(PhysicsTest, CollisionBeginsOncePerPairForBothSidesInIdOrder) {
  GameObject& a = Ball("A", {0, 0, 0});
  GameObject& b = Ball("B", {3, 0, 0});
  b.GetComponent<engine::RigidBody>()->AddVelocityChange({-3, 0, 0});
  // The surfaces start 2 apart and meet after about 0.67 s at speed 3. The remaining time would
  // show a second begin for the same pair.
  world.StepSeconds(1.5);
  const std::vector<std::string> expected = {"collision A<-B", "collision B<-A"};
  EXPECT_EQ(events, expected) << "one begin per pair while they stay in touch";
  (void)a;
}

TEST_F(PhysicsTest, TriggerReportsBodiesThatEnterIt) {
  Sphere("Zone", {0, 0, 0}, 2.0f, true);
  GameObject& ball = Ball("Ball", {6, 0, 0});
  ball.GetComponent<engine::RigidBody>()->AddVelocityChange({-6, 0, 0});
  world.StepSeconds(1.5);
  // Only the presence of both sides' events is checked, not their order; the count below
  // separately rules out collision events.
  EXPECT_NE(std::find(events.begin(), events.end(), "trigger Zone<-Ball"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "trigger Ball<-Zone"), events.end());
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.rfind("collision", 0) == 0; }), 0)
      << "a trigger never pushes";
  EXPECT_LT(ball.transform().Position().x, -1.0f) << "the ball passed through";
}

TEST_F(PhysicsTest, RaycastFindsTheClosestSolidColliderOnTheMask) {
  GameObject& wall = Box("Wall", {0, 0, 10}, {10, 10, 2});
  Box("Fence", {0, 0, 5}, {10, 10, 0.5f}, engine::Layers::kIgnoreRaycast);
  Sphere("Mist", {0, 0, 3}, 0.5f, true);
  world.Step();

  engine::RaycastHit hit;
  // Fence and mist both stand across the ray before the wall. The fence is passed for its layer
  // and the mist for being a trigger, so the first hit is the wall's near face at z = 9.
  ASSERT_TRUE(world.engine().Get<engine::PhysicsWorld>().Raycast({0, 0, 0}, {0, 0, 1}, 12.0f, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &wall);
  EXPECT_NEAR(hit.distance, 9.0f, 1e-3);
  EXPECT_NEAR(hit.point.z, 9.0f, 1e-3);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4);
  EXPECT_FALSE(world.engine().Get<engine::PhysicsWorld>().Raycast({0, 0, 0}, {0, 0, 1}, 8.5f, hit)) << "out of reach";
  EXPECT_FALSE(world.engine().Get<engine::PhysicsWorld>().Raycast({0, 0, 0}, {0, 0, -1}, 50.0f, hit))
      << "nothing behind";
}

TEST_F(PhysicsTest, OverlapSphereListsEveryColliderTouchingTheSphere) {
  Ball("Inside", {1, 0, 0});
  Ball("Touching", {10.4f, 0, 0}, 0.5f);  // surface at 9.9, inside a sphere of radius 10
  Ball("Apart", {10.6f, 0, 0}, 0.5f);     // surface at 10.1
  Box("Box", {0, 0, -10.9f}, {2, 2, 2});  // face at -9.9
  world.Step();

  std::vector<engine::Collider*> found;
  world.engine().Get<engine::PhysicsWorld>().OverlapSphere({0, 0, 0}, 10.0f, found);
  std::vector<std::string> names;
  for (auto* c : found) names.push_back(c->gameObject().name);
  // Sorting makes the comparison independent of the order in which the query lists its colliders.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Box", "Inside", "Touching"}));
}

TEST_F(PhysicsTest, InactiveObjectsTakeNoPartAndComeBackAtRest) {
  GameObject& ball = Ball("Ball", {0, 0, 0});
  auto* body = ball.GetComponent<engine::RigidBody>();
  body->AddVelocityChange({1, 0, 0});
  world.Step();
  ball.SetActive(false);
  // The count falls as soon as the object is switched off, before another step runs, and the query
  // below must already come back empty.
  EXPECT_EQ(world.engine().Get<engine::PhysicsWorld>().BodyCount(), 0);
  std::vector<engine::Collider*> found;
  world.engine().Get<engine::PhysicsWorld>().OverlapSphere({0, 0, 0}, 5.0f, found);
  EXPECT_TRUE(found.empty());

  ball.transform().SetPosition({20, 0, 0});
  ball.SetActive(true);
  world.Step();
  EXPECT_EQ(world.engine().Get<engine::PhysicsWorld>().BodyCount(), 1);
  EXPECT_NEAR(ball.transform().Position().x, 20.0f, 1e-4) << "placed where the game put it";
  // The speed of 1 given before switching off must not survive. Had it been kept, this step would
  // also have carried the ball about 0.017 past x = 20, outside the tolerance above.
  EXPECT_NEAR(body->Velocity().x, 0.0f, 1e-5);
}

TEST_F(PhysicsTest, MovingAnObjectTeleportsItsBody) {
  GameObject& ball = Ball("Ball", {0, 0, 0});
  world.Step();
  ball.transform().SetPosition({5, 0, 5});
  world.Step();
  EXPECT_NEAR(ball.transform().Position().x, 5.0f, 1e-4);
  std::vector<engine::Collider*> found;
  // The small sphere lies at the ball's new centre, so finding one collider shows that the query
  // follows the move and not just the transform.
  world.engine().Get<engine::PhysicsWorld>().OverlapSphere({5, 0, 5}, 0.1f, found);
  EXPECT_EQ(found.size(), 1u);
}

}  // namespace
