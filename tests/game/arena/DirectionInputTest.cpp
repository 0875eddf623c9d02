/*
 * Steers a DirectionInput component with simulated touches and a simulated mouse and checks the
 * direction and touch flag it publishes. The fixture gives each test its own world holding one
 * initialised component. Touch tests change the input state and then step the world, because the
 * component reads touches during a frame, so an expectation placed before the step would see the
 * previous state. The mouse path is called by hand after the step instead.
 */
#include <gtest/gtest.h>

#include "arena/DirectionInput.h"
#include "common/TestWorld.h"
#include "engine/camera/Camera.h"

namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class DirectionInputTest : public ::testing::Test {
 protected:
  // Init runs here while the scene has no camera, so the camera test has to call it a second time
  // after creating one.
  void SetUp() override {
    steering = world.engine().CreateObject("DirectionInput").AddComponent<DirectionInput>();
    steering->Init();
  }
  engine::Input& input() { return world.engine().input(); }

  test::TestWorld world;
  DirectionInput* steering = nullptr;
};

TEST_F(DirectionInputTest, InitStoresTheMainCamera) {
  EXPECT_EQ(steering->UiCamera(), nullptr) << "no camera in the scene yet";
  engine::GameObject& cameraObject = world.engine().CreateObject("Main Camera");
  cameraObject.tag = "MainCamera";
  auto* camera = cameraObject.AddComponent<engine::Camera>();

  steering->Init();

  EXPECT_EQ(steering->UiCamera(), camera);
  world.engine().DestroyImmediate(cameraObject);
  EXPECT_EQ(steering->UiCamera(), nullptr) << "a destroyed camera is not handed out";
}

TEST_F(DirectionInputTest, DragFromTheTouchStartGivesAUnitDirectionThatHoldsWhileTheFingerRests) {
  EXPECT_EQ(DirectionInput::Instance(), steering);
  input().PressTouch(0, {100, 100});
  world.Step();
  EXPECT_TRUE(steering->isTouching);
  ExpectNear(steering->direction, {0, 0, 0});

  input().MoveTouch(0, {103, 104});  // the smallest drag still gives a full direction
  world.Step();
  // The drag from (100, 100) to (103, 104) is (3, 4) with length 5, so the unit direction is (3/5,
  // 4/5).
  ExpectNear(steering->direction, {0.6f, 0.8f, 0});

  input().MoveTouch(0, {100, 100});  // back on the start point: no direction
  world.Step();
  EXPECT_TRUE(steering->isTouching);
  ExpectNear(steering->direction, {0, 0, 0});

  input().MoveTouch(0, {40, 100});
  world.Step();
  world.Step(5);  // held still
  // The offset is measured from the touch start, not from the previous frame: 40 - 100 = -60 gives
  // -1 on x. The five further steps bring no movement and must not clear it.
  ExpectNear(steering->direction, {-1, 0, 0});

  input().ReleaseTouch(0);
  world.Step();
  EXPECT_FALSE(steering->isTouching);
  ExpectNear(steering->direction, {0, 0, 0});
}

TEST_F(DirectionInputTest, OnlyTheFirstFingerSteersAndACancelEndsTheDrag) {
  input().PressTouch(0, {100, 100});
  input().PressTouch(1, {500, 500});
  world.Step();
  input().MoveTouch(1, {500, 900});
  input().MoveTouch(0, {100, 50});
  world.Step();
  EXPECT_EQ(input().TouchCount(), 1);
  // Finger 0 moved by (0, -50). Had finger 1 steered, its move from 500 to 900 would have given +1
  // on y.
  ExpectNear(steering->direction, {0, -1, 0});

  input().ReleaseTouch(0, true);
  world.Step();
  EXPECT_FALSE(steering->isTouching);
}

TEST_F(DirectionInputTest, SwitchedOffItKeepsItsLastStateWhateverTheFingerDoes) {
  input().PressTouch(0, {100, 100});
  world.Step();
  input().MoveTouch(0, {200, 100});
  world.Step();
  steering->enableTouch = false;
  EXPECT_FALSE(steering->IsCanTouch());

  input().MoveTouch(0, {100, 300});
  world.Step();
  // The release happens while touch is off, so the direction from the drag to (200, 100) is still
  // held below.
  input().ReleaseTouch(0);
  world.Step(3);
  EXPECT_TRUE(steering->isTouching);
  ExpectNear(steering->direction, {1, 0, 0});

  steering->enableTouch = true;
  world.Step();  // no touch reported: the drag ends
  EXPECT_FALSE(steering->isTouching);
}

TEST_F(DirectionInputTest, MouseInputSteersFromTheLeftButton) {
  steering->SetEnabled(false);  // the per-frame touch step would end the drag in every touchless frame
  input().SetMousePosition({300, 300});
  input().SetMouseButton(0, true);
  world.Step();
  steering->MouseInput();
  EXPECT_TRUE(steering->isTouching);

  input().SetMousePosition({300, 250});
  world.Step();
  steering->MouseInput();
  ExpectNear(steering->direction, {0, -1, 0});

  input().SetMouseButton(0, false);
  world.Step();
  steering->MouseInput();
  EXPECT_FALSE(steering->isTouching);
}

}  // namespace
