// Long runs of headless matches played through the screens by the autopilot; release builds only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "common/TestWorld.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/Autopilot.h"
#include "dinoherd/MatchRunner.h"
#include "engine/assets/SceneManager.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"
#include "ui/UIManager.h"

namespace {

constexpr int kSessions = 4;
constexpr int kMatchesPerSession = 50;  // 200 in all, the sessions run side by side

/// Every object a pool built is idle in it or in use, none was destroyed behind its back.
void ExpectPoolsBalanced(engine::Engine& engine, int match) {
  auto& pools = engine.Get<engine::PoolManager>();
  for (const std::string& name : pools.Names()) {
    const engine::ObjectPool& pool = *pools.Get(name);
    for (const std::string& kind : pool.TemplateNames()) {
      EXPECT_EQ(pool.LostCount(kind), 0) << name << "/" << kind << " after match " << match;
      EXPECT_EQ(pool.CreatedCount(kind), pool.IdleCount(kind) + pool.InUseCount(kind))
          << name << "/" << kind << " after match " << match;
    }
  }
}

/// The pool's bodies in use are exactly the bodies the herds and the wanderer generator hold.
void ExpectBodiesAccounted(engine::Engine& engine, int match) {
  const engine::ObjectPool& pool = *engine.Get<engine::PoolManager>().Get("DinasourPool");
  int members = 0;
  for (const auto& ref : GameControl::Instance()->groupList) {
    const DinasourGroup* herd = ref.Get();
    ASSERT_NE(herd, nullptr);
    EXPECT_GE(herd->curMenberCount, 0) << "herd " << herd->groupId << " after match " << match;
    members += static_cast<int>(herd->dinasourList.size());
  }
  EXPECT_EQ(pool.InUseCount("MemberDinasour"), members) << "after match " << match;
  const auto* wanderers = WanderDinasourGenerator::Instance();
  EXPECT_EQ(pool.InUseCount("WanderDinasour"), wanderers ? static_cast<int>(wanderers->dinasourList.size()) : 0)
      << "after match " << match;
}

nlohmann::ordered_json Record(const PlayerData& profile) {
  nlohmann::ordered_json json;
  to_json(json, profile.playerData);
  return json;
}

class ScreenSoak : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    PlayerData::ReleaseInstance();
    SettingData::ReleaseInstance();
  }
  void TearDown() override {
    PlayerData::ReleaseInstance();
    SettingData::ReleaseInstance();
  }
};

TEST_P(ScreenSoak, MatchesKeepPoolsHerdsScoreAndSaveSound) {
  const uint64_t seed = 100 + static_cast<uint64_t>(GetParam());
  test::TestWorld world({.seed = seed, .assetsDir = {}});
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
  world.Step(12);
  dinoherd::Autopilot autopilot(engine, seed);
  dinoherd::MatchRunner runner(engine, autopilot, seed);
  int lastScore = PlayerData::Instance()->Score();
  for (int match = 1; match <= kMatchesPerSession; ++match) {
    const dinoherd::MatchResult result = runner.PlayOne();
    ASSERT_FALSE(result.ending.empty()) << "match " << match << " did not start from the screens";
    ASSERT_NE(result.ending, "no end screen") << "match " << match;
    EXPECT_FALSE(result.table.empty()) << "match " << match;
    EXPECT_EQ(UIManager::Instance()->curUIPanelType, PanelType::MainPanel) << "back after match " << match;
    for (const dinoherd::HerdResult& herd : result.herds) EXPECT_GE(herd.size, 0) << "match " << match;
    ExpectPoolsBalanced(engine, match);
    ExpectBodiesAccounted(engine, match);

    PlayerData& profile = *PlayerData::Instance();
    EXPECT_GE(profile.Score(), lastScore) << "match " << match;
    lastScore = profile.Score();
    ASSERT_TRUE(profile.SaveData());
    const PlayerData reloaded;
    EXPECT_EQ(Record(reloaded), Record(profile)) << "match " << match;
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, ScreenSoak, ::testing::Range(0, kSessions));

}  // namespace
