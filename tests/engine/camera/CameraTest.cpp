/*
 * Checks how a camera maps world points to the screen and back, and how the engine picks its main
 * camera. Screen points carry pixels in x and y, with y growing upwards, and the depth along the
 * view axis in z; that depth is what makes the mapping reversible. The projection follows the
 * camera's transform, its field of view and the engine's screen size. The main camera is looked up
 * per engine by tag, enabled state and active object, so the tests switch, destroy and load
 * cameras and ask again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/TestWorld.h"
#include "engine/assets/ObjectFile.h"
#include "engine/camera/Camera.h"

namespace {

using engine::Camera;
using engine::GameObject;

// Pixel values here reach 1000, where neighbouring floats lie about 0.00006 apart, so this leaves
// room for several rounding steps.
constexpr float kEps = 1e-3f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

// GoogleTest builds a new fixture for each test, so cameras made in one test cannot be found by
// another.
class CameraTest : public ::testing::Test {
 protected:
  // The engine owns the object, so the reference is valid until the object or the component is
  // destroyed. The default tag makes the camera a candidate for the main one.
  Camera& MakeCamera(const std::string& name, const std::string& tag = "MainCamera") {
    GameObject& obj = world.engine().CreateObject(name);
    obj.tag = tag;
    return *obj.AddComponent<Camera>();
  }

  test::TestWorld world;
};

TEST_F(CameraTest, ProjectsTheViewAxisToTheCentreAndTheFrustumEdgesToTheScreenEdges) {
  Camera& camera = MakeCamera("Cam");
  camera.fieldOfView = 90.0f;  // half height at depth d is d
  // At depth 10 the view is 10 high to either side of the axis and 10 x 0.5625 = 5.625 wide, so
  // the point (-5.625, -10, 10) lands on pixel (0, 0).
  const float aspect = 540.0f / 960.0f;

  ExpectNear(camera.WorldToScreenPoint({0, 0, 10}), {270, 480, 10});
  ExpectNear(camera.WorldToScreenPoint({0, 10, 10}), {270, 960, 10});
  ExpectNear(camera.WorldToScreenPoint({-10 * aspect, -10, 10}), {0, 0, 10});
  // Behind the camera the depth turns negative.
  EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0.0f);
}

// With no width or no height the ratio would be zero or a division by zero, so the camera must
// fall back to exactly 1.
TEST_F(CameraTest, AScreenWithoutAreaHasTheSquaresAspect) {
  Camera& camera = MakeCamera("Cam");
  for (const engine::Screen screen : {engine::Screen{0, 480}, engine::Screen{540, 0}, engine::Screen{0, 0}}) {
    world.engine().screen() = screen;
    EXPECT_EQ(camera.Aspect(), 1.0f) << screen.width << "x" << screen.height;
  }
}

// At depth 0 a perspective divide has nothing to divide by. The result must still land on the
// correct side of the centre at 270, with the depth reported as exactly 0.
TEST_F(CameraTest, APointBesideTheCameraInItsPlaneStaysOnItsSide) {
  Camera& camera = MakeCamera("Cam");
  const glm::vec3 right = camera.WorldToScreenPoint({1, 0, 0});
  EXPECT_GT(right.x, 270.0f);
  EXPECT_EQ(right.z, 0.0f);
  EXPECT_LT(camera.WorldToScreenPoint({-1, 0, 0}).x, 270.0f);
}

TEST_F(CameraTest, FollowsItsTransformAndTheScreenSize) {
  Camera& camera = MakeCamera("Cam");
  camera.fieldOfView = 60.0f;
  // Twice as wide as high, so the half width seen is twice the half height.
  world.engine().screen() = {1000, 500};
  engine::Transform& t = camera.gameObject().transform();
  t.SetPosition({5, 20, -3});
  t.SetLocalEulerAngles({90, 0, 0});  // pitched down: forward is -y

  ExpectNear(camera.WorldToScreenPoint({5, 0, -3}), {500, 250, 20});
  // The top of a camera looking down points along +z, its right along +x.
  const float half = 20.0f * std::tan(glm::radians(30.0f));
  // Twenty units up with 30 degrees to either side, half is about 11.55. The point 23.09 to the
  // right and 11.55 along +z is therefore the top right corner.
  ExpectNear(camera.WorldToScreenPoint({5 + 2 * half, 0, -3 + half}), {1000, 500, 20});
}

TEST_F(CameraTest, ScreenToWorldInvertsWorldToScreen) {
  Camera& camera = MakeCamera("Cam");
  camera.fieldOfView = 41.0f;
  engine::Transform& t = camera.gameObject().transform();
  t.SetPosition({1, 45, -40});
  // Turning about all three axes makes the inverse undo a combined rotation, which a camera turned
  // about one axis would not test.
  t.SetLocalEulerAngles({45, 30, 5});

  for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(12, 3, 7), glm::vec3(-30, -2, 15)}) {
    const glm::vec3 screen = camera.WorldToScreenPoint(p);
    // The z from the first call is passed back in; without the depth a pixel would stand for a
    // whole ray.
    ExpectNear(camera.ScreenToWorldPoint(screen), p);
  }
  // Depth zero is the camera's own position.
  ExpectNear(camera.ScreenToWorldPoint({100, 200, 0}), {1, 45, -40});
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(world.engine()), nullptr);
  // Being enabled is not enough: a camera with another tag is passed over.
  MakeCamera("Ui", "UICamera");
  EXPECT_EQ(Camera::Main(world.engine()), nullptr);

  Camera& first = MakeCamera("First");
  Camera& second = MakeCamera("Second");
  EXPECT_EQ(Camera::Main(world.engine()), &first);

  // Either switch rules a camera out: the component's own enabled flag here, the object's active
  // flag below.
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world.engine()), &second);
  second.gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(world.engine()), nullptr);

  first.SetEnabled(true);
  EXPECT_EQ(Camera::Main(world.engine()), &first);
  // The second camera is still inactive, so once the first is gone nothing is left to find.
  // Outside a frame the destruction takes effect at once, with no step in between.
  world.engine().DestroyImmediate(first.gameObject());
  EXPECT_EQ(Camera::Main(world.engine()), nullptr);
}

TEST_F(CameraTest, ACameraDestroyedAloneLeavesTheListAndOneEngineNeverSeesAnothersCameras) {
  Camera& only = MakeCamera("Only");
  test::TestWorld other;
  EXPECT_EQ(Camera::Main(other.engine()), nullptr);
  EXPECT_EQ(Camera::Main(world.engine()), &only);

  world.engine().Destroy(only);  // the component, not its object
  // Destroy only queues the component, and this frame carries it out.
  world.Step();
  EXPECT_EQ(Camera::Main(world.engine()), nullptr);
  EXPECT_NE(world.engine().Find("Only"), nullptr);
}

TEST_F(CameraTest, FilesSetItsFields) {
  // The numbers 35 and 800 are JSON integers and must still be read into float fields.
  const auto doc = nlohmann::json::parse(R"({
    "name": "Main Camera", "tag": "MainCamera",
    "components": [{"type": "Camera", "fieldOfView": 35, "nearClipPlane": 0.5, "farClipPlane": 800}]})");
  GameObject* obj = engine::ObjectFile::Instantiate(world.engine(), doc, "inline camera");
  ASSERT_NE(obj, nullptr);
  Camera* camera = obj->GetComponent<Camera>();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 35.0f);
  EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.5f);
  EXPECT_FLOAT_EQ(camera->farClipPlane, 800.0f);
  // The tag from the file takes part in the lookup just like one set in code.
  EXPECT_EQ(Camera::Main(world.engine()), camera);
}

}  // namespace
