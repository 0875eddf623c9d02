// Long runs of headless matches played through the screens by the autopilot; release builds only.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "arena/WanderDinasourGenerator.h"
#include "common/TestWorld.h"
#include "data/LevelScoreData.h"
#include "data/ModelData.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/Autopilot.h"
#include "dinoherd/MatchRunner.h"
#include "engine/assets/SceneManager.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"
#include "ui/MainPanel.h"
#include "ui/SkinSelectPanel.h"
#include "ui/UIManager.h"

namespace {

constexpr int kSessions = 4;
constexpr int kMatchesPerSession = 50;  // 200 in all; each session is a test of its own, run side by side

/// Every object a pool built is idle in it or in use, none was destroyed behind its back.
void ExpectPoolsBalanced(engine::Engine& engine, int match) {
  // The names come from the pool manager itself, so a pool that is added later is checked here
  // without a change to this helper.
  auto& pools = engine.Get<engine::PoolManager>();
  for (const std::string& name : pools.Names()) {
    const engine::ObjectPool& pool = *pools.Get(name);
    for (const std::string& kind : pool.TemplateNames()) {
      // The two checks catch different errors. For example, 12 created with 7 idle and 4 in use
      // fails the sum below, even when the pool reports nothing lost.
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
    // An ASSERT in a void helper returns only from the helper. The test carries on with its other
    // checks and stops at the HasFailure test at the end of the round.
    ASSERT_NE(herd, nullptr);
    EXPECT_GE(herd->curMenberCount, 0) << "herd " << herd->groupId << " after match " << match;
    // Summed from the lists, not from curMenberCount, because the pool has to agree with the
    // bodies the herds really hold. Herds of 5, 3 and 0 members need exactly 8 bodies in use.
    members += static_cast<int>(herd->dinasourList.size());
  }
  EXPECT_EQ(pool.InUseCount("MemberDinasour"), members) << "after match " << match;
  // Without a generator instance no wanderer may be in use, so the expected count falls back to 0.
  const auto* wanderers = WanderDinasourGenerator::Instance();
  EXPECT_EQ(pool.InUseCount("WanderDinasour"), wanderers ? static_cast<int>(wanderers->dinasourList.size()) : 0)
      << "after match " << match;
}

/// The skin screen holds exactly the tiles its pool handed out: one per model, each still on the screen.
void ExpectSkinTilesAccounted(engine::Engine& engine, int match) {
  const engine::ObjectPool* pool = engine.Get<engine::PoolManager>().Get(SkinSelectPanel::kItemPoolName);
  const SkinSelectPanel* skins = SkinSelectPanel::Instance.Get();
  ASSERT_TRUE(pool && skins);
  const int models = ModelData::Instance()->GetDataRow();
  // The list and the pool are each held against the number of models. A tile returned to the pool
  // but still listed, or handed out and dropped from the list, breaks one of the two equalities.
  EXPECT_EQ(static_cast<int>(skins->itemList.size()), models) << "after match " << match;
  EXPECT_EQ(pool->InUseCount(SkinSelectPanel::kItemTemplateName), models) << "after match " << match;
  for (const auto& tile : skins->itemList) {
    ASSERT_TRUE(tile) << "after match " << match;
    EXPECT_EQ(tile->transform().Parent(), skins->itemContainer.Get()) << "after match " << match;
  }
}

/// What the player reads on the main screen is the profile as saved.
void ExpectMainScreenShowsProfile(const PlayerData& profile, int match) {
  // The expected texts below are worked out again from the profile, so a label that was not
  // refreshed after the match fails even if it was right before.
  const MainPanel* main = MainPanel::Instance.Get();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->gameObject().ActiveInHierarchy()) << "after match " << match;
  EXPECT_EQ(main->lvProTxt->text, "分数:" + std::to_string(profile.Score())) << "after match " << match;
  EXPECT_EQ(main->lvNameTxt->text, LevelScoreData::Instance()->CalculatePLvlAndStarByScore(profile.Score()))
      << "after match " << match;
  EXPECT_EQ(main->hightestCountTxt->text, std::to_string(profile.HightCount())) << "after match " << match;
  // GetUpgradePercent counts in hundredths and the bar in fractions of one: 45 percent must show
  // as 0.45.
  EXPECT_FLOAT_EQ(main->lvProgress->Value(), LevelScoreData::Instance()->GetUpgradePercent(profile.Score()) * 0.01f)
      << "after match " << match;
}

// Turns a profile's data into JSON so that two profiles compare in one step, and a mismatch prints
// both records in full.
nlohmann::ordered_json Record(const PlayerData& profile) {
  nlohmann::ordered_json json;
  to_json(json, profile.playerData);
  return json;
}

class ScreenSoak : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {}
  void TearDown() override {}
};

// One world, one autopilot and one runner live through all the matches of a session, so whatever a
// match leaves behind is still there for the checks after the next. Each round plays a match,
// checks that the main screen is back, then the pools, bodies, tiles and labels, and last the
// score and the save.
TEST_P(ScreenSoak, MatchesKeepPoolsHerdsScoreAndSaveSound) {
  // The parameter runs from 0 to 3, giving seeds 100 to 103. The same seed goes to the world, the
  // autopilot and the runner, so each session plays its own series of matches.
  const uint64_t seed = 100 + static_cast<uint64_t>(GetParam());
  test::TestWorld world({.seed = seed, .assetsDir = {}});
  engine::Engine& engine = world.engine();
  ASSERT_TRUE(engine.Get<engine::SceneManager>().LoadScene("MainScene").Loaded());
  world.Step(12);
  dinoherd::Autopilot autopilot(engine, seed);
  dinoherd::MatchRunner runner(engine, autopilot, seed);
  // Read before the first match, so that match too has to raise the score.
  int lastScore = PlayerData::Instance()->Score();
  for (int match = 1; match <= kMatchesPerSession; ++match) {
    const dinoherd::MatchResult result = runner.PlayOne();
    // These two are fatal because the checks below describe the state after a finished match and
    // would mean nothing without one.
    ASSERT_FALSE(result.ending.empty()) << "match " << match << " did not start from the screens";
    ASSERT_NE(result.ending, "no end screen") << "match " << match;
    EXPECT_FALSE(result.table.empty()) << "match " << match;
    EXPECT_EQ(UIManager::Instance()->curUIPanelType, PanelType::MainPanel) << "back after match " << match;
    for (const dinoherd::HerdResult& herd : result.herds) EXPECT_GE(herd.size, 0) << "match " << match;
    ExpectPoolsBalanced(engine, match);
    ExpectBodiesAccounted(engine, match);

    ExpectSkinTilesAccounted(engine, match);
    PlayerData& profile = *PlayerData::Instance();
    ExpectMainScreenShowsProfile(profile, match);
    EXPECT_GT(profile.Score(), lastScore) << "every match ends with a score, match " << match;
    lastScore = profile.Score();
    // Saving has to come before the second PlayerData is constructed: that one must come up with
    // what was just written, field for field the same as the live profile.
    ASSERT_TRUE(profile.SaveData());
    const PlayerData reloaded;
    EXPECT_EQ(Record(reloaded), Record(profile)) << "match " << match;
    // Ends the session at the first bad match, since later rounds would mostly repeat the same
    // failure. This also picks up fatal failures inside the helpers, which do not leave the loop
    // themselves.
    if (HasFailure()) return;
  }
}

// Range leaves out its end, so this makes sessions 0 to 3.
INSTANTIATE_TEST_SUITE_P(Sessions, ScreenSoak, ::testing::Range(0, kSessions));

}  // namespace
