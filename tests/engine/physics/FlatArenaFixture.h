/*
 * Gives each test a fresh world on the broadphase named by the test parameter, with a ground
 * plane, builders for common objects and a record of contacts. SetUp configures the physics before
 * the ground is added. The builders set up an object while it is inactive and activate it last.
 * Zones and capsules carry a ContactLog that writes into the fixture's events through a shared
 * pointer, valid from SetUp to TearDown.
 */
#pragma once
// A flat arena on the broadphase under test, with upright capsule bodies, trigger zones and boxes built
// switched off and then switched on, and a journal of the contacts they hear about.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FlatArenaSettings.h"
#include "common/TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace flat_arena_test {

using engine::GameObject;

class ContactLog : public engine::Component {
 public:
  // One pointer serves every log, and the handlers use it unchecked, so it must be set whenever
  // the world steps.
  static inline std::vector<std::string>* sink = nullptr;
  void OnCollisionEnter(const engine::Collision& c) override {
    // The listener comes first: "collision A<-B" is what A heard about B, and B's own log writes
    // the mirrored line.
    sink->push_back("collision " + gameObject().name + "<-" + c.gameObject->name);
  }
  void OnTriggerEnter(engine::Collider& other) override {
    sink->push_back("trigger " + gameObject().name + "<-" + other.gameObject().name);
  }
};

constexpr int kHerdLayer = 8;
constexpr int kGhostLayer = 9;

class FlatArenaWorldTest : public ::testing::TestWithParam<engine::Broadphase> {
 protected:
  void SetUp() override {
    ContactLog::sink = &events;
    physics().Configure(test::FlatArenaSettings(GetParam()));
    world.engine().CreateObject("Ground").AddComponent<engine::PlaneCollider>();
  }
  // events is declared after world and so destroyed before it; the pointer must not outlast it.
  void TearDown() override { ContactLog::sink = nullptr; }

  engine::PhysicsWorld& physics() { return world.engine().Get<engine::PhysicsWorld>(); }

  // Built switched off so the components' fields are set before they enter the world.
  GameObject& Make(const std::string& name, glm::vec3 at, int layer = engine::Layers::kDefault) {
    // The object is returned still inactive; the caller adds its components and then activates it.
    GameObject& obj = world.engine().CreateObject(name);
    obj.SetActive(false);
    obj.layer = layer;
    obj.transform().SetPosition(at);
    return obj;
  }

  // It has no RigidBody and no ContactLog, so a box shows up in events only through the other
  // party's line.
  GameObject& Box(const std::string& name, glm::vec3 at, glm::vec3 size, int layer = engine::Layers::kDefault) {
    GameObject& box = Make(name, at, layer);
    box.AddComponent<engine::BoxCollider>()->size = size;
    box.SetActive(true);
    return box;
  }

  GameObject& Zone(const std::string& name, glm::vec3 at, float radius) {
    GameObject& obj = Make(name, at);
    auto* shape = obj.AddComponent<engine::SphereCollider>();
    shape->radius = radius;
    shape->isTrigger = true;
    obj.AddComponent<ContactLog>();
    obj.SetActive(true);
    return obj;
  }

  // An upright capsule of radius 0.5 and height 2: its centre rests 1 above the ground.
  GameObject& Dino(const std::string& name, glm::vec3 at, int layer = engine::Layers::kDefault) {
    GameObject& obj = Make(name, at, layer);
    auto* shape = obj.AddComponent<engine::CapsuleCollider>();
    shape->radius = 0.5f;
    shape->height = 2.0f;
    obj.AddComponent<engine::RigidBody>();
    obj.AddComponent<ContactLog>();
    obj.SetActive(true);
    return obj;
  }

  engine::RigidBody& Body(GameObject& obj) { return *obj.GetComponent<engine::RigidBody>(); }

  std::vector<std::string> Overlapping(glm::vec3 center, float radius) {
    std::vector<engine::Collider*> found;
    physics().OverlapSphere(center, radius, found);
    std::vector<std::string> names;
    for (auto* c : found) names.push_back(c->gameObject().name);
    // Sorted so that a test can compare names without depending on the order in which a broadphase
    // finds them.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::TestWorld world;
  std::vector<std::string> events;
};

inline std::string BroadphaseName(const ::testing::TestParamInfo<engine::Broadphase>& info) {
  return info.param == engine::Broadphase::DynamicTree ? "DynamicTree" : "SweepAndPrune";
}

}  // namespace flat_arena_test
