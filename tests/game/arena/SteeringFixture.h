#pragma once
// A headless arena for the steering, wanderer and camera tests: pool "DinasourPool" with the game's
// own templates, flat ground, the drag input, and herds made the way the match controller makes them.
#include <gtest/gtest.h>

#include <string>

#include "LiveList.h"
#include "arena/DinasourGroup.h"
#include "arena/DirectionInput.h"
#include "arena/MemberDinasour.h"
#include "arena/NpcControl.h"
#include "arena/PlayerControl.h"
#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "engine/physics/Collider.h"
#include "engine/pool/Pool.h"

namespace arena_test {

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float eps = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

/// Signed angle in degrees from world forward to v about world up.
inline float HeadingDegrees(const glm::vec3& v) { return glm::degrees(std::atan2(v.x, v.z)); }

class SteeringFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine& e = world.engine();
    input = e.CreateObject("DirectionInput").AddComponent<DirectionInput>();
    input->Init();

    engine::GameObject& poolObj = e.CreateObject("DinasourPool");
    poolObj.SetActive(false);
    auto* pool = poolObj.AddComponent<engine::Pool>();
    pool->poolName = "DinasourPool";
    pool->templates = {"Prefabs/DinasourGroup", "Prefabs/MemberDinasour", "Prefabs/WanderDinasour",
                       "Prefabs/Dino_Raptor",   "Prefabs/Dino_Trex",      "Prefabs/Dino_Stego"};
    poolObj.SetActive(true);

    engine::GameObject& ground = e.CreateObject("Ground");
    ground.SetActive(false);
    ground.transform().SetPosition({0, -1, 0});
    ground.AddComponent<engine::BoxCollider>()->size = {2000, 2, 2000};
    ground.SetActive(true);
  }

  /// A herd container at the origin with its start point at initPos, not yet filled.
  DinasourGroup& MakeHerd(int groupId, glm::vec3 initPos, int members) {
    engine::GameObject& obj = world.engine().CreateObject("Group" + std::to_string(groupId));
    auto* herd = obj.AddComponent<DinasourGroup>();
    herd->groupId = groupId;
    herd->initPos = initPos;
    herd->initMenberCount = members;
    herd->isPlayer = groupId == 0;
    return *herd;
  }

  PlayerControl& MakePlayer(glm::vec3 initPos, int members = 1) {
    auto* control = MakeHerd(0, initPos, members).gameObject().AddComponent<PlayerControl>();
    control->Init();
    return *control;
  }

  NpcControl& MakeRival(int groupId, glm::vec3 initPos, int members) {
    auto* control = MakeHerd(groupId, initPos, members).gameObject().AddComponent<NpcControl>();
    control->Init();
    return *control;
  }

  /// Puts a herd's leader (and the physics broadphase) at a new place.
  void MoveLeader(DinasourGroup& herd, glm::vec3 to) {
    herd.leaderDinasour->transform().SetPosition(to);
    world.Step();
  }

  test::TestWorld world;
  DirectionInput* input = nullptr;
};

}  // namespace arena_test
