/*
 * Checks when and where wanderers are spawned, when they go back to the pool, and what stopping
 * and starting does to them. The generator picks the spawn point nearest the player's leader among
 * those farther than 80 units away, and takes back wanderers more than 200 units from the leader.
 * Both distances need a leader: without one, spawning falls back to the origin and nothing is
 * recycled. Tests make the player's herd first, then the generator with its points, and then call
 * its methods directly or let time pass.
 */
#include <vector>

#include "SteeringFixture.h"
#include "arena/WanderDiansour.h"
#include "arena/WanderDinasourGenerator.h"
#include "engine/pool/ObjectPool.h"
#include "engine/pool/PoolManager.h"

namespace {

using arena_test::ExpectNear;

class WanderDinasourGeneratorTest : public arena_test::SteeringFixture {
 protected:
  void MakeGenerator(const std::vector<glm::vec3>& points) {
    engine::GameObject& container = world.engine().CreateObject("WanderPoints");
    // Points become children in the order given, so child index and vector index agree; the tie
    // rule and the GetChild(0) calls in the tests depend on it.
    for (size_t i = 0; i < points.size(); ++i) {
      engine::GameObject& point = world.engine().CreateObject("WanderPoint" + std::to_string(i));
      point.transform().SetParent(&container.transform());
      point.transform().SetPosition(points[i]);
    }
    generator = world.engine().CreateObject("WanderGenerator").AddComponent<WanderDinasourGenerator>();
    generator->pointContainer = &container.transform();
    world.Step();  // the generator takes its pool before its first frame
    ASSERT_EQ(WanderDinasourGenerator::Instance(), generator);
  }
  int Live() const { return static_cast<int>(generator->dinasourList.size()); }
  // Spawns by the normal path and then moves the newest wanderer, so its distance from the leader
  // is the test's choice and not that of the spawn points.
  WanderDiansour& SpawnAt(glm::vec3 at) {
    generator->GenerateDinasour();
    WanderDiansour& w = *generator->dinasourList.back().Get();
    w.transform().SetPosition(at);
    return w;
  }

  WanderDinasourGenerator* generator = nullptr;
};

TEST_F(WanderDinasourGeneratorTest, BothStartCallsSpawnTwoAtOnceThenTwoPerIntervalUpToOneOverTheCap) {
  MakePlayer({0, 1, 0});
  // 50 units is too near; of the others the one 90 units away is the nearest.
  MakeGenerator({{0, 1, 50}, {0, 1, 100}, {0, 1, -90}, {200, 1, 0}});
  generator->intervalTime = 0.25f;  // short, so that wanderers stay within the recycling radius

  // Each call starts its own spawning routine, and both stay in force: two wanderers at once and
  // two more per interval.
  generator->StartGenerate();
  generator->StartGenerate();
  ASSERT_EQ(Live(), 2);
  for (WanderDiansour* w : arena_test::Live(generator->dinasourList))
    ExpectNear(w->transform().Position(), {0, 1, -90});

  world.StepSeconds(generator->intervalTime);
  world.Step();
  EXPECT_EQ(Live(), 4);
  ExpectNear(generator->dinasourList.back()->transform().Position(), {0, 1, -90}, 0.5f);  // physics has run since

  // From 4 wanderers, 23 intervals reach the cap of 50. A count equal to the cap still admits one
  // more, so one routine makes the 51st and the other then finds the cap exceeded.
  world.StepSeconds(30 * generator->intervalTime);
  EXPECT_EQ(Live(), generator->maxGenerateCount + 1);
  world.StepSeconds(4 * generator->intervalTime);
  EXPECT_EQ(Live(), 51);
}

TEST_F(WanderDinasourGeneratorTest, SpawnsAtTheOriginWhenNoPointIsFartherThan80UnitsOrThePlayerHasNoLeader) {
  PlayerControl& player = MakePlayer({0, 1, 0});
  world.Step();
  const glm::vec3 leader = player.dinasourGrup->leaderDinasour->transform().Position();
  // The distances are 80, about 64 and 30 units. Exactly 80 does not count as far enough, so no
  // point qualifies and the origin is returned.
  MakeGenerator({leader + glm::vec3(0, 0, 80), leader + glm::vec3(-50, 0, 40), leader + glm::vec3(30, 0, 0)});
  ExpectNear(generator->GetClosestPoint(), {0, 0, 0});

  generator->pointContainer->GetChild(0)->SetPosition(leader + glm::vec3(0, 0, 80.5f));
  ExpectNear(generator->GetClosestPoint(), leader + glm::vec3(0, 0, 80.5f));

  // The point at 80.5 units still qualifies by distance; it is the missing leader that now leads
  // to the origin.
  player.dinasourGrup->RecycleAll();
  ExpectNear(generator->GetClosestPoint(), {0, 0, 0});
  generator->GenerateDinasour();
  ExpectNear(generator->dinasourList.back()->transform().Position(), {0, 0, 0});
}

TEST_F(WanderDinasourGeneratorTest, OfTwoPointsEquallyFarTheFirstInChildOrderIsKept) {
  PlayerControl& player = MakePlayer({0, 1, 0});
  world.Step();
  const glm::vec3 leader = player.dinasourGrup->leaderDinasour->transform().Position();
  MakeGenerator({leader + glm::vec3(0, 0, 90), leader + glm::vec3(90, 0, 0)});
  ExpectNear(generator->GetClosestPoint(), leader + glm::vec3(0, 0, 90));
  // Moving the first child to the opposite side at the same distance shows that child order
  // decides the tie, not the direction.
  generator->pointContainer->GetChild(0)->SetPosition(leader + glm::vec3(-90, 0, 0));
  ExpectNear(generator->GetClosestPoint(), leader + glm::vec3(-90, 0, 0));
}

TEST_F(WanderDinasourGeneratorTest, RecyclesBeyond200UnitsOnlyWhileThePlayerHasALeader) {
  PlayerControl& player = MakePlayer({0, 1, 0});
  MakeGenerator({{0, 1, 100}});
  const glm::vec3 leader = player.dinasourGrup->leaderDinasour->transform().Position();
  WanderDiansour& near = SpawnAt(leader + glm::vec3(0, 0, 200));  // exactly 200 units: stays
  WanderDiansour& far = SpawnAt(leader + glm::vec3(201, 0, 0));
  engine::ObjectPool& pool = *world.engine().Get<::engine::PoolManager>().Get("DinasourPool");
  // Counted after both spawns above, so what they took from the pool does not blur the difference
  // checked below.
  const int idleBefore = pool.IdleCount("WanderDinasour");

  generator->StartGenerate();  // the first recycling check runs at once
  // Stopping before any time passes limits the run to the immediate spawn and the immediate
  // recycling check.
  generator->StopGenerate();
  ASSERT_EQ(Live(), 2);  // the near one and the one just spawned
  EXPECT_EQ(generator->dinasourList[0].Get(), &near);
  EXPECT_FALSE(far.gameObject().ActiveSelf());
  EXPECT_EQ(far.transform().Parent(), &pool.transform());
  EXPECT_EQ(pool.IdleCount("WanderDinasour"), idleBefore + 1);

  player.dinasourGrup->RecycleAll();
  // About 700 units out, far beyond the limit, yet it stays because there is no leader to measure
  // from.
  SpawnAt({500, 1, 500});
  generator->CheckAndRecycle();
  EXPECT_EQ(Live(), 3);
}

TEST_F(WanderDinasourGeneratorTest, StopLeavesTheWanderersStandingAndStartSetsThemMovingAgain) {
  MakePlayer({0, 1, 0});
  MakeGenerator({{0, 1, 100}});
  generator->StartGenerate();
  // A wanderer also starts itself in its first frame. That frame has to pass before the stop, or
  // the wanderer would set itself moving again afterwards.
  world.Step();
  generator->StopGenerate();
  ASSERT_EQ(Live(), 1);
  WanderDiansour& w = *generator->dinasourList.front().Get();
  EXPECT_FALSE(w.isMove);
  EXPECT_EQ(w.RunningRoutineCount("IEChangeAngle"), 0);
  world.StepSeconds(3);
  EXPECT_EQ(Live(), 1);  // no spawning while stopped

  generator->StartGenerate();
  EXPECT_TRUE(w.isMove);
  // One routine, not two: its own first-frame start is over, so just the generator's start counts.
  EXPECT_EQ(w.RunningRoutineCount("IEChangeAngle"), 1);
}

}  // namespace
