#pragma once
// A small arena for herd tests: the real body, herd and model templates in pool "DinasourPool",
// a flat ground, and herds built by hand at chosen places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LiveList.h"
#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/MemberDinasour.h"
#include "common/TestWorld.h"
#include "data/AINameData.h"
#include "data/MissionData.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/Pool.h"
#include "engine/pool/PoolManager.h"

namespace arena_test {

class ArenaTest : public ::testing::Test {
 protected:
  explicit ArenaTest(test::TestWorldOptions options = {}) : world(std::move(options)) {}

  void SetUp() override {
    engine::Engine& e = world.engine();
    engine::GameObject& holder = e.CreateUnbornObject("DinasourPool");
    auto* poolComponent = holder.AddComponent<engine::Pool>();
    poolComponent->poolName = "DinasourPool";
    poolComponent->templates = {"Prefabs/DinasourGroup", "Prefabs/MemberDinasour", "Prefabs/WanderDinasour",
                                "Prefabs/Dino_Raptor",   "Prefabs/Dino_Trex",      "Prefabs/Dino_Stego"};
    e.MakeLive(holder);
    pool = e.Get<::engine::PoolManager>().Get("DinasourPool");

    // Colliders enter the world when enabled: shape and place are set while the object is off.
    engine::GameObject& ground = e.CreateObject("Ground");
    ground.SetActive(false);
    ground.transform().SetPosition({0.0f, -1.0f, 0.0f});
    ground.AddComponent<engine::BoxCollider>()->size = {1000.0f, 2.0f, 1000.0f};
    ground.SetActive(true);

    // A controller with no herds of its own receives the eliminations of the hand-built herds.
    engine::GameObject& root = e.CreateObject("GameRoot");
    control = root.AddComponent<GameControl>();
    control->groupCount = 0;
  }

  /// A herd of bodyCount bodies (leader included) standing round at, listed with the controller.
  DinasourGroup* MakeHerd(int groupId, glm::vec3 at, int bodyCount, bool isPlayer = false, int modelId = 1) {
    engine::GameObject* container = pool->Take("DinasourGroup");
    container->transform().SetParent(&control->transform(), true);
    container->transform().SetPosition(glm::vec3(0.0f));
    auto* group = container->GetComponent<DinasourGroup>();
    group->groupId = groupId;
    group->initPos = at;
    group->initMenberCount = bodyCount - 1;
    group->isPlayer = isPlayer;
    group->modelId = modelId;
    group->isDead = false;
    group->Init();
    control->groupList.push_back(group);
    return group;
  }

  static MemberDinasour* Follower(DinasourGroup* group, int index = 1) { return group->dinasourList.at(index).Get(); }

  /// Puts two bodies overlapping at a place of their own, far from every herd, and runs one frame:
  /// the physics world finds the contact and delivers both halves, the body that entered the world
  /// first hearing of it first.
  void Contact(MemberDinasour* a, MemberDinasour* b) {
    const glm::vec3 spot(contactSpotX_, a->transform().Position().y, 300.0f);
    contactSpotX_ += 20.0f;
    a->transform().SetPosition(spot);
    b->transform().SetPosition(spot + glm::vec3(0.8f, 0.0f, 0.0f));  // closer than any two bodies' radii
    world.Step();
  }

  test::TestWorld world;
  engine::ObjectPool* pool = nullptr;
  GameControl* control = nullptr;

 private:
  float contactSpotX_ = -400.0f;
};

}  // namespace arena_test
