/*
 * Checks how a drag on the screen becomes the heading of the player's herd. A touch is pressed or
 * moved, a world step lets the input and PlayerControl read it, and the heading closes part of the
 * angle to the wanted direction in each frame before it is passed to the herd. Short steps
 * therefore check the turning rate, and long runs check where the heading settles.
 */
#include "SteeringFixture.h"

namespace {

using arena_test::ExpectNear;
using arena_test::HeadingDegrees;

class PlayerControlTest : public arena_test::SteeringFixture {
 protected:
  void SetUp() override {
    // The base set-up must come first: it creates the drag input, the pool and the ground before
    // the player's herd is made.
    SteeringFixture::SetUp();
    player = &MakePlayer({0, 1, 0});
    world.Step();  // PlayerControl starts; no touch yet
  }
  engine::Input& touches() { return world.engine().input(); }
  glm::vec3 Heading() const { return player->moveDirection; }

  PlayerControl* player = nullptr;
};

TEST_F(PlayerControlTest, InitHeadsTheHerdForwardAndFillsIt) {
  EXPECT_EQ(PlayerControl::Instance(), player);
  ASSERT_NE(player->dinasourGrup.Get(), nullptr);
  EXPECT_NE(player->dinasourGrup->leaderDinasour.Get(), nullptr);
  // One starting member plus the leader.
  EXPECT_EQ(player->dinasourGrup->GetGroupCount(), 2);
  EXPECT_FALSE(player->isAddAdCount);
  ExpectNear(Heading(), {0, 0, 1});
  ExpectNear(player->dinasourGrup->moveDirection, {0, 0, 1});
}

TEST_F(PlayerControlTest, ATouchThatHasNotMovedSteersTowardWorldForward) {
  player->moveDirection = {1, 0, 0};
  touches().PressTouch(0, {270, 480});
  world.Step();
  // One frame at 1/60 s closes a tenth of the 90 degrees.
  EXPECT_NEAR(HeadingDegrees(Heading()), 81.0f, 1e-3f);
  ExpectNear(player->dinasourGrup->moveDirection, Heading());
  world.Step(120);
  ExpectNear(Heading(), {0, 0, 1}, 1e-3f);
}

TEST_F(PlayerControlTest, ScreenAxesMapToWorldAxesAndTheLastDragHoldsAfterRelease) {
  touches().PressTouch(0, {270, 480});
  world.Step();
  touches().MoveTouch(0, {370, 580});  // up and to the right: world +x and +z
  world.Step();
  world.Step(120);  // finger held still
  EXPECT_NEAR(HeadingDegrees(Heading()), 45.0f, 1e-2f);

  // The drag is measured from the press point (270, 480), giving (100, 0). Measured from the
  // previous position it would be straight down.
  touches().MoveTouch(0, {370, 480});  // now straight right
  world.Step();
  touches().ReleaseTouch(0);
  world.Step(240);
  ExpectNear(Heading(), {1, 0, 0}, 1e-3f);
  ExpectNear(player->dinasourGrup->moveDirection, {1, 0, 0}, 1e-3f);
}

TEST_F(PlayerControlTest, TheExactlyOppositeDragTurnsThroughPlusX) {
  touches().PressTouch(0, {270, 480});
  world.Step();
  touches().MoveTouch(0, {270, 300});  // straight down: wanted heading -z
  world.Step();
  // A tenth of the 180 degrees.
  EXPECT_NEAR(HeadingDegrees(Heading()), 18.0f, 1e-3f);
  // Exactly opposite headings leave the side of the turn open, so x is checked in every frame to
  // hold it to the +x side.
  for (int frame = 0; frame < 20; ++frame) {
    world.Step();
    EXPECT_GT(Heading().x, 0.0f);
  }
  world.Step(200);
  ExpectNear(Heading(), {0, 0, -1}, 1e-3f);
}

TEST_F(PlayerControlTest, WithTouchSwitchedOffADragChangesNothing) {
  input->enableTouch = false;
  touches().PressTouch(0, {270, 480});
  world.Step();
  touches().MoveTouch(0, {100, 480});
  world.Step(60);
  EXPECT_FALSE(input->isTouching);
  ExpectNear(input->direction, {0, 0, 0});
  ExpectNear(Heading(), {0, 0, 1});
}

TEST_F(PlayerControlTest, InitFillsTheTenDegreeTurnsBothWays) {
  // +10 degrees about world up takes +z toward +x; -10 the other way.
  ExpectNear(player->Rotate() * glm::vec3(0, 0, 1), {std::sin(glm::radians(10.0f)), 0, std::cos(glm::radians(10.0f))});
  ExpectNear(player->RRotate() * glm::vec3(0, 0, 1),
             {-std::sin(glm::radians(10.0f)), 0, std::cos(glm::radians(10.0f))});
  // The two turns undo each other.
  ExpectNear(player->Rotate() * player->RRotate() * glm::vec3(1, 0, 0), {1, 0, 0});
}

}  // namespace
