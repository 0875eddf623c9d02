#include "SteeringFixture.h"
#include "arena/Heading.h"
#include "arena/WanderDiansour.h"
#include "arena/WanderDinasourGenerator.h"
#include "data/MissionCheckMgr.h"

namespace {

using arena_test::ExpectNear;

class WanderDiansourTest : public arena_test::SteeringFixture {
 protected:
  void SetUp() override {
    SteeringFixture::SetUp();
    MissionCheckMgr::Instance()->Init();
    generator = world.engine().CreateObject("WanderGenerator").AddComponent<WanderDinasourGenerator>();
    world.Step();
  }

  WanderDiansour& Spawn() {
    generator->GenerateDinasour();
    return *generator->dinasourList.back().Get();
  }
  static int CollectedCount() { return PlayerData::Instance()->GetMissionInfo().countList[0]; }  // mission 1

  /// Whether two random sources stand at the same place (their next draws agree).
  static bool SameRandomState(engine::Random a, engine::Random b) {
    return a.Value() == b.Value() && a.Value() == b.Value();
  }

  /// A wall whose near face stands `ahead` units in front of a wanderer's ray start, facing it.
  engine::GameObject& WallAhead(const WanderDiansour& w, float ahead) {
    engine::GameObject& wall = world.engine().CreateObject("Wall");
    wall.SetActive(false);
    const glm::vec3 rayStart = w.transform().Position() + 3.0f * w.transform().Up();
    wall.transform().SetPosition(rayStart + w.moveDirection * (ahead + 0.5f));
    wall.transform().SetForward(w.moveDirection);
    wall.AddComponent<engine::BoxCollider>()->size = {20, 20, 1};
    wall.SetActive(true);
    return wall;
  }

  WanderDinasourGenerator* generator = nullptr;
};

TEST_F(WanderDiansourTest, BeforeItsFirstFrameItBecomesAWandererAndStartsTurning) {
  WanderDiansour& w = Spawn();
  EXPECT_TRUE(w.isMove);
  EXPECT_EQ(w.RunningRoutineCount("IEChangeAngle"), 1);
  world.Step();
  EXPECT_EQ(w.dinasourType, DinasourType::WanderDinasour);
  EXPECT_EQ(w.RunningRoutineCount("IEChangeAngle"), 2);  // the spawner's start and its own

  w.StopMove();
  EXPECT_FALSE(w.isMove);
  EXPECT_EQ(w.RunningRoutineCount("IEChangeAngle"), 0);
}

TEST_F(WanderDiansourTest, TurnsWhenTheRayMeetsAWall4UnitsAheadButNot6) {
  for (const float ahead : {4.0f, 6.0f}) {
    SCOPED_TRACE("wall " + std::to_string(ahead) + " units ahead");
    WanderDiansour& w = Spawn();
    world.Step();
    w.StopMove();  // no timed turns meanwhile
    w.moveDirection = glm::normalize(glm::vec3(1, 0, 1));
    engine::GameObject& wall = WallAhead(w, ahead);
    world.Step();

    const glm::vec3 before = w.moveDirection;
    const engine::Random untouched = world.engine().random();
    engine::Random oneDraw = untouched;
    const int angle = oneDraw.Range(-90, 90);
    w.CheckObstacleAndChangeDir();
    if (ahead < 5.0f) {
      EXPECT_TRUE(SameRandomState(world.engine().random(), oneDraw));
      ExpectNear(w.moveDirection, heading::TurnedAboutUp(before, static_cast<float>(angle)));
      ExpectNear(w.CurMoveDirection(), w.moveDirection);
    } else {
      EXPECT_TRUE(SameRandomState(world.engine().random(), untouched));
      EXPECT_EQ(w.moveDirection, before);
    }
    generator->Recycle(&w);
    world.engine().DestroyImmediate(wall);
  }
}

TEST_F(WanderDiansourTest, ChecksForObstaclesEvery61stFrameWhileMoving) {
  WanderDiansour& w = Spawn();
  world.Step();  // first frame: Init, StartMove and the first counted frame
  w.StopMove();
  w.isMove = true;  // driven, but without the timed turns
  WallAhead(w, 2.0f);
  const engine::Random untouched = world.engine().random();
  world.Step(59);
  EXPECT_TRUE(SameRandomState(world.engine().random(), untouched));
  world.Step();  // the 61st frame checks, meets the wall and turns
  EXPECT_FALSE(SameRandomState(world.engine().random(), untouched));
}

TEST_F(WanderDiansourTest, ABodyOfAnyHerdTakesItInButOnlyThePlayersCountsForTheMission) {
  PlayerControl& player = MakePlayer({0, 1, 0}, 1);
  NpcControl& rival = MakeRival(1, {100, 1, 0}, 1);
  world.Step(30);  // bodies settle on the ground
  struct Case {
    DinasourGroup* herd;
    int collectedAfter;
  };
  for (const Case c : {Case{rival.dinasourGrup.Get(), 0}, Case{player.dinasourGrup.Get(), 1}}) {
    SCOPED_TRACE(c.herd->gameObject().name);
    const int sizeBefore = c.herd->curMenberCount;
    const int bodiesBefore = c.herd->GetGroupCount();
    MemberDinasour& follower = *c.herd->dinasourList[1].Get();
    WanderDiansour& w = Spawn();
    const glm::vec3 at = follower.transform().Position() + glm::vec3(0.3f, 0, 0);
    w.transform().SetPosition(at);
    world.Step(2);

    EXPECT_EQ(c.herd->curMenberCount, sizeBefore + 1);
    ASSERT_EQ(c.herd->GetGroupCount(), bodiesBefore + 1);
    MemberDinasour& joined = *c.herd->dinasourList.back().Get();
    EXPECT_TRUE(joined.isMove);
    EXPECT_NEAR(glm::distance(joined.transform().Position(), at), 0.0f, 0.5f);
    EXPECT_TRUE(generator->dinasourList.empty());
    EXPECT_FALSE(w.gameObject().ActiveSelf());
    EXPECT_EQ(CollectedCount(), c.collectedAfter);
  }
}

// One physics step can hold both the contact that eliminates a lone leader and a wanderer's touch of
// that same leader; the wanderer must not bring the eliminated herd back with a size of 1.
TEST_F(WanderDiansourTest, ATouchOfABodyTakenOutOfPlayEarlierInTheSameStepIsIgnored) {
  NpcControl& lone = MakeRival(1, {0, 1, 0}, 0);  // its leader enters the physics world first
  NpcControl& other = MakeRival(2, {100, 1, 100}, 3);
  DinasourGroup& loser = *lone.dinasourGrup.Get();
  DinasourGroup& winner = *other.dinasourGrup.Get();
  world.Step(30);  // bodies settle on the ground
  MemberDinasour& leader = *loser.leaderDinasour.Get();
  const glm::vec3 at = leader.transform().Position();
  winner.dinasourList[1]->transform().SetPosition(at + glm::vec3(1.2f, 0, 0));
  WanderDiansour& w = Spawn();
  w.transform().SetPosition(at + glm::vec3(-1.0f, 0, 0));

  world.Step();

  EXPECT_EQ(loser.GetGroupCount(), 0);
  EXPECT_EQ(loser.curMenberCount, 0);
  EXPECT_EQ(winner.curMenberCount, 6) << "the eliminated leader and the wanderer";
  EXPECT_EQ(winner.GetGroupCount(), 6);
  EXPECT_TRUE(generator->dinasourList.empty());
}

}  // namespace
