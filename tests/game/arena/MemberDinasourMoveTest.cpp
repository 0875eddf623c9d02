// How herd bodies move: the leader as steered, followers toward the follow point or round obstacles.
#include "ArenaFixture.h"

namespace arena_test {
namespace {

// Drives one follower by calling UpdateDinasourMove directly, so a test sets its position, contact
// flag and velocity and reads back the heading and speed chosen by that one call.
class FollowerTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    herd = MakeHerd(1, {0, 1, 0}, 2);
    follower = Follower(herd);
    // Starting and then stopping leaves the follower tied to its leader without the herd steering
    // it; the heading and speed set below are then the known inputs of every expectation.
    herd->StartMove();
    herd->StopMove();  // bodies keep their leader but are driven by hand below
    follower->moveDirection = {0, 0, 1};
    follower->moveSpeed = 10;
  }

  // The contact flag picks the rule under test: a connected follower keeps the herd's heading, an
  // unconnected one makes for the follow point at 120 percent speed.
  void PlaceFollower(glm::vec3 at, bool connected) {
    follower->transform().SetPosition(at);
    follower->isTouchLeader = connected;
  }

  /// A wall tagged tag whose near face stands ahead units in front of the follower's probe, across +z.
  void WallAhead(float ahead, const std::string& tag = "Obstacle") {
    // The wall stays inactive until its tag, place and size are set, so it enters the world
    // complete.
    engine::GameObject& wall = world.engine().CreateObject("Wall");
    wall.SetActive(false);
    wall.tag = tag;
    const glm::vec3 probeStart = follower->transform().Position() + glm::vec3(0, 2, 0);
    // The box is 1 unit deep and placed by its centre, hence the extra half unit: for ahead = 10
    // the centre lies 10.5 units from the probe start and the near face 10.
    wall.transform().SetPosition(probeStart + glm::vec3(0, 0, ahead + 0.5f));
    wall.AddComponent<engine::BoxCollider>()->size = {20, 20, 1};
    wall.SetActive(true);
  }

  engine::RigidBody& Body() const { return *follower->GetComponent<engine::RigidBody>(); }

  DinasourGroup* herd = nullptr;
  MemberDinasour* follower = nullptr;
};

TEST_F(FollowerTest, ConnectedFollowerAheadOfTheFollowPointSlowsTo30Percent) {
  // The follow point is 3 units behind the leader, at z = -3.
  struct Case {
    float z;
    float speed;
  };
  // At z = -1 the follower is past the point at -3 and drops to 10 * 0.3 = 3. At -8 it is behind
  // and keeps 10. At 5 it has passed even the leader and still gets 3, never a reversed heading.
  for (const Case c : {Case{-1.0f, 3.0f}, Case{-8.0f, 10.0f}, Case{5.0f, 3.0f}}) {
    SCOPED_TRACE("follower at z " + std::to_string(c.z));
    PlaceFollower({0, 1, c.z}, true);
    follower->UpdateDinasourMove();
    EXPECT_FLOAT_EQ(follower->CurSpeed(), c.speed);
    EXPECT_EQ(follower->CurMoveDirection(), glm::vec3(0, 0, 1));
  }
}

TEST_F(FollowerTest, ProbeSteersAlongAnObstacleWithinTwelveUnitsOnly) {
  struct Case {
    float ahead;
    const char* tag;
    bool avoids;
  };
  // One case meets both conditions, and each of the others breaks one: 13 units is beyond the
  // probe's reach of 12, and an untagged wall is no obstacle even at 10.
  for (const Case c : {Case{10.0f, "Obstacle", true}, Case{13.0f, "Obstacle", false}, Case{10.0f, "Untagged", false}}) {
    SCOPED_TRACE(std::string(c.tag) + " wall " + std::to_string(c.ahead) + " units ahead");
    PlaceFollower({0, 1, -50}, false);
    WallAhead(c.ahead, c.tag);
    Body().SetVelocity({0, 0, 1});  // moving, so not stuck

    follower->UpdateDinasourMove();

    EXPECT_EQ(follower->IsTouchObstacle(), c.avoids);
    // Unconnected followers hurry at 10 * 1.2 = 12, whether or not they are steering round
    // something.
    EXPECT_FLOAT_EQ(follower->CurSpeed(), 12.0f);
    if (c.avoids) {
      // The wall lies across +z, so going along it means heading +x with nothing left of the
      // forward part.
      EXPECT_NEAR(follower->CurMoveDirection().x, 1.0f, 1e-5f);
      EXPECT_NEAR(follower->CurMoveDirection().z, 0.0f, 1e-5f);
    } else {
      // The heading is the plain offset, not a unit vector: from z = -50 to the follow point at -3
      // it is (0, 0, 47).
      const glm::vec3 toPoint = glm::vec3(0, 1, -3) - follower->transform().Position();  // the follow point
      EXPECT_EQ(follower->CurMoveDirection(), toPoint);
    }
    // The same follower serves the next case, so the old wall must go and the one-second avoidance
    // must run out, or the flag and heading would carry over.
    world.engine().DestroyImmediate(*world.engine().Find("Wall"));
    world.StepSeconds(1.1);  // any avoidance ends
  }
}

TEST_F(FollowerTest, AvoidanceHoldsItsDirectionForOneSecondThenProbesAgain) {
  PlaceFollower({0, 1, -50}, false);
  WallAhead(10.0f);
  Body().SetVelocity({0, 0, 1});
  follower->UpdateDinasourMove();
  ASSERT_TRUE(follower->IsTouchObstacle());

  world.engine().DestroyImmediate(*world.engine().Find("Wall"));
  // 0.9 s is still inside the one-second hold; the further 0.2 s below brings the total to 1.1 s
  // and ends it.
  world.StepSeconds(0.9);
  follower->UpdateDinasourMove();
  EXPECT_NEAR(follower->CurMoveDirection().x, 1.0f, 1e-5f);  // kept, though the wall is gone

  world.StepSeconds(0.2);
  EXPECT_FALSE(follower->IsTouchObstacle());
  // The velocity is set again because a body at rest would count as stuck and turn by ten degrees
  // instead of heading for the follow point.
  Body().SetVelocity({0, 0, 1});
  follower->UpdateDinasourMove();
  EXPECT_EQ(follower->CurMoveDirection(), glm::vec3(0, 1, -3) - follower->transform().Position());
}

TEST_F(FollowerTest, StuckFollowerTurnsItsModelHeadingByTenDegrees) {
  PlaceFollower({0, 1, -50}, false);
  Body().SetVelocity({0, 0, 0});
  // The turn starts from the model's heading, so that is fixed at +z; ten degrees toward +x then
  // gives about (0.174, 0, 0.985).
  follower->modelTran->SetForward({0, 0, 1});

  follower->UpdateDinasourMove();

  const float r = glm::radians(10.0f);
  EXPECT_TRUE(follower->IsTouchObstacle());
  EXPECT_NEAR(follower->CurMoveDirection().x, std::sin(r), 1e-5f);
  EXPECT_NEAR(follower->CurMoveDirection().z, std::cos(r), 1e-5f);
}

// The flag is normally cleared by a timed routine, which ends with deactivation. Unless the flag
// is cleared as well, the follower would come back avoiding an obstacle with nothing left to stop
// it.
TEST_F(FollowerTest, DeactivatedFollowerDoesNotKeepAnUnfinishedAvoidance) {
  PlaceFollower({0, 1, -50}, false);
  Body().SetVelocity({0, 0, 0});
  follower->UpdateDinasourMove();
  ASSERT_TRUE(follower->IsTouchObstacle());

  follower->gameObject().SetActive(false);  // as a far herd is hidden; its reset routine ends
  follower->gameObject().SetActive(true);

  EXPECT_FALSE(follower->IsTouchObstacle());
}

TEST_F(ArenaTest, MovingHerdTravelsAtItsSpeedAndTurnsItsModelsAfterIt) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 1);
  herd->moveDirection = {1, 0, 0};
  herd->StartMove();
  world.StepSeconds(1);  // settle and turn
  const glm::vec3 from = herd->leaderDinasour->transform().Position();

  world.StepSeconds(2);

  const glm::vec3 travel = herd->leaderDinasour->transform().Position() - from;
  // Two seconds at 10 units per second make 20; the second spent settling beforehand keeps the
  // start-up out of the measurement.
  EXPECT_NEAR(travel.x, 20.0f, 0.4f);
  EXPECT_NEAR(travel.z, 0.0f, 0.01f);
  EXPECT_NEAR(travel.y, 0.0f, 0.01f);  // rests on the ground
  const glm::vec3 facing = herd->leaderDinasour->modelTran->Forward();
  // A forward x above 0.8 means the model points within about 37 degrees of the travel direction,
  // so it may still be turning.
  EXPECT_GT(facing.x, 0.8f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-5f);
}

// Driving changes only the horizontal velocity; falling and landing are left to physics.
TEST_F(ArenaTest, AMovingBodyDroppedFromAboveFallsFreely) {
  // A start 60 units up keeps the body in the air for the whole second, so the ground cannot cut
  // the fall short.
  DinasourGroup* herd = MakeHerd(1, {0, 60, 0}, 1);
  herd->StartMove();
  world.Step();
  const float from = herd->leaderDinasour->transform().Position().y;

  world.StepSeconds(1);

  const float fell = from - herd->leaderDinasour->transform().Position().y;
  EXPECT_GT(fell, 3.0f) << "about 4.9 units in a second of free fall, less for air drag";
  EXPECT_NEAR(herd->leaderDinasour->transform().Position().z, 10.0f, 1.0f) << "and still drives on at its speed";
}

TEST_F(ArenaTest, FollowersCatchUpWithTheirLeader) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 21);
  herd->StartMove();

  world.StepSeconds(10);

  const glm::vec3 leader = herd->leaderDinasour->transform().Position();
  EXPECT_NEAR(leader.z, 100.0f, 2.0f);
  // Catching up at 12 against the leader's 10 gains about 2 units a second, so ten seconds leave
  // time to close gaps from the start.
  for (MemberDinasour* body : Live(herd->dinasourList)) {
    EXPECT_LT(glm::length(body->transform().Position() - leader), 30.0f);
  }
}

// In the window frames run on the real clock, often several per physics step.
class FastFramesTest : public ArenaTest {
 protected:
  FastFramesTest() : ArenaTest({.fixedClock = false}) {}
};

TEST_F(FastFramesTest, BodiesKeepTheirSpeedWhenFramesOutpaceThePhysicsSteps) {
  DinasourGroup* herd = MakeHerd(1, {0, 1, 0}, 3);
  herd->moveDirection = {0, 0, 1};
  herd->StartMove();
  MemberDinasour* leader = herd->leaderDinasour.Get();
  ASSERT_NE(leader, nullptr);
  const float startZ = leader->transform().Position().z;
  // One second each of 240, 60 and 40 frames, with the herd moving on throughout; the distance
  // check at the end therefore covers three seconds.
  for (const double frame : {1.0 / 240.0, 1.0 / 60.0, 1.0 / 40.0}) {
    SCOPED_TRACE("frames of " + std::to_string(frame) + " s");
    float fastest = 0.0f;
    for (int i = 0; i < static_cast<int>(1.0 / frame); ++i) {  // one second
      world.engine().RunFrame(frame);
      // The peak is kept rather than the last value, so a single frame of overspeed is enough to
      // fail the upper bound.
      fastest = std::max(fastest, glm::length(leader->GetComponent<engine::RigidBody>()->Velocity()));
    }
    EXPECT_LT(fastest, herd->moveSpeed * 1.1f);
    EXPECT_GT(fastest, herd->moveSpeed * 0.9f);
  }
  // Three seconds at the herd's speed, straight ahead.
  EXPECT_NEAR(leader->transform().Position().z - startZ, 3 * herd->moveSpeed, herd->moveSpeed * 0.5f);
}

}  // namespace
}  // namespace arena_test
