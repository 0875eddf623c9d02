/*
 * Plays whole matches without a window and checks how they end. Play() builds the world, the
 * autopilot and the match runner from one seed, runs the matches one after another and returns the
 * results together with the wanderers counted in the player's data. The Session outlives its
 * world, so the tests compare recorded results and not live objects. The expected numbers belong
 * to the seeds given: a change to the rules or to the use of random numbers can call for other
 * seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "arena/GameControl.h"
#include "common/TestWorld.h"
#include "data/MissionData.h"
#include "data/MissionType.h"
#include "data/PlayerData.h"
#include "data/SettingData.h"
#include "dinoherd/Autopilot.h"
#include "dinoherd/MatchRunner.h"
#include "engine/assets/SceneManager.h"
#include "ui/UIManager.h"

namespace {

struct Session {
  std::vector<dinoherd::MatchResult> matches;
  int wanderersCollected = 0;
};

/// Plays seeded headless matches in the real main scene with the touch autopilot, from a fresh profile.
Session Play(uint64_t seed, int matches, int herds = 3) {
  test::TestWorld world({.seed = seed, .assetsDir = {}});
  EXPECT_TRUE(world.engine().Get<::engine::SceneManager>().LoadScene("MainScene").Loaded());
  // Set after the scene is loaded, which creates the GameControl, and before the first frame runs.
  // The count includes the player's herd: 3 gives the player and two rivals.
  world.engine().FindObjectOfType<GameControl>()->groupCount = herds;
  world.Step(12);  // the screens are made one per frame, then the main screen shows
  EXPECT_EQ(UIManager::Instance()->curUIPanelType, PanelType::MainPanel);
  dinoherd::Autopilot autopilot(world.engine(), seed);
  dinoherd::MatchRunner runner(world.engine(), autopilot, seed);
  Session session;
  for (int i = 0; i < matches; ++i) session.matches.push_back(runner.PlayOne());
  for (int id : MissionData::Instance()->GetIdListByType(MissionType::CollectWander)) {
    // The highest count among the missions of this type is taken, not their sum: counts of 12 and
    // 9 give 12.
    session.wanderersCollected =
        std::max(session.wanderersCollected, PlayerData::Instance()->GetMissionFinishCount(id));
  }
  return session;
}

TEST(HeadlessMatch, AutopilotGrowsByCollectingWanderers) {
  const Session session = Play(3, 2);
  for (const auto& match : session.matches) {
    ASSERT_EQ(match.herds.size(), 3u);
    EXPECT_EQ(match.ending, "time up");
    EXPECT_GT(match.herds.front().size, 10) << "the player's herd grew from its 2 bodies";
  }
  // This total covers both matches, whereas the herd size above is checked match by match.
  EXPECT_GT(session.wanderersCollected, 10) << "growth came from wanderers the player's herd touched";
}

TEST(HeadlessMatch, HerdsGetEliminatedInCrowdedMatches) {
  // Eliminations come at about two in three 10-herd matches; this seed's pair has some on the flat arena.
  const Session session = Play(7, 2, 10);
  // Added up over both matches, so one of them may pass without an elimination.
  int eliminations = 0;
  for (const auto& match : session.matches) {
    ASSERT_EQ(match.herds.size(), 10u);
    for (const auto& herd : match.herds) eliminations += herd.eliminated ? 1 : 0;
  }
  EXPECT_GE(eliminations, 1);
}

TEST(HeadlessMatch, OneSeedPlaysTheSameMatchTwice) {
  const Session first = Play(11, 1);
  // The second run shares the process with the first, so class-wide state that outlived the first
  // world would show up as a difference too.
  const Session second = Play(11, 1);
  ASSERT_EQ(first.matches.size(), second.matches.size());
  const auto& a = first.matches.front();
  const auto& b = second.matches.front();
  // Two empty endings would be equal as well; this makes sure that the match reached an end.
  EXPECT_FALSE(a.ending.empty());
  EXPECT_EQ(a.ending, b.ending);
  EXPECT_EQ(a.table, b.table);
  // Compared exactly, without a tolerance: on the fixed clock the same frames add up to the same
  // number.
  EXPECT_EQ(a.gameSeconds, b.gameSeconds);
  // Must hold before the loop, which uses the indexes of the first list on the second.
  ASSERT_EQ(a.herds.size(), b.herds.size());
  for (size_t i = 0; i < a.herds.size(); ++i) {
    EXPECT_EQ(a.herds[i].size, b.herds[i].size) << "herd " << i;
    EXPECT_EQ(a.herds[i].eliminated, b.herds[i].eliminated) << "herd " << i;
    EXPECT_EQ(a.herds[i].nickName, b.herds[i].nickName) << "herd " << i;
  }
  EXPECT_EQ(first.wanderersCollected, second.wanderersCollected);
}

}  // namespace
