#include "SteeringFixture.h"
#include "arena/CameraFollow.h"
#include "arena/GameControl.h"
#include "engine/assets/SceneManager.h"
#include "engine/camera/Camera.h"

namespace {

using arena_test::ExpectNear;
using arena_test::Live;

class CameraFollowTest : public arena_test::SteeringFixture {
 protected:
  void SetUp() override {
    SteeringFixture::SetUp();
    player = &MakePlayer({0, 1, -150});
    engine::GameObject& obj = world.engine().CreateObject("Main Camera");
    obj.tag = "MainCamera";
    camera = obj.AddComponent<engine::Camera>();
    follow = obj.AddComponent<CameraFollow>();
    follow->gameModeDistance = {0, 45, -40};
    follow->gameModeAngle = {45, 0, 0};
    follow->skinModeDistance = {0, 8, -160};
    follow->skinModeAngle = {20, 0, 0};
    world.Step();
  }
  glm::vec3 Leader() const { return player->dinasourGrup->leaderDinasour->transform().Position(); }
  glm::vec3 CameraPosition() const { return follow->transform().Position(); }
  void SetSize(int size) { player->dinasourGrup->curMenberCount = size; }

  PlayerControl* player = nullptr;
  engine::Camera* camera = nullptr;
  CameraFollow* follow = nullptr;
};

TEST_F(CameraFollowTest, InitAndGameModeJumpToTheLeaderWithoutSmoothing) {
  EXPECT_EQ(CameraFollow::Instance(), follow);
  follow->transform().SetPosition({300, 300, 300});
  follow->Init();
  EXPECT_EQ(follow->cameraMode, CameraMode::Game);
  ExpectNear(CameraPosition(), Leader() + glm::vec3(0, 45, -40));
  EXPECT_NEAR(std::abs(glm::dot(follow->transform().LocalRotation(), engine::EulerDegrees({45, 0, 0}))), 1.0f, 1e-5f);

  follow->SetCamera(CameraMode::Skin);
  ExpectNear(CameraPosition(), {0, 8, -160});
  follow->transform().SetPosition({-50, 20, 0});
  follow->SetCamera(CameraMode::Game);
  ExpectNear(CameraPosition(), Leader() + glm::vec3(0, 45, -40));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 35.0f);
}

/// v turned by degrees about one world axis.
glm::vec3 Turned(const glm::vec3& v, float degrees, const glm::vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), axis) * v;
}

// The angles turn the camera about z, then x, then y, all about the fixed world axes.
TEST_F(CameraFollowTest, TheModesAnglesTurnZThenXThenYAboutFixedAxes) {
  follow->gameModeAngle = {30, 60, 20};
  follow->StartFollow();

  for (const glm::vec3 axis : {glm::vec3(0, 0, 1), glm::vec3(0, 1, 0)}) {
    glm::vec3 expected = Turned(axis, 20, {0, 0, 1});
    expected = Turned(expected, 30, {1, 0, 0});
    expected = Turned(expected, 60, {0, 1, 0});
    ExpectNear(follow->transform().Rotation() * axis, expected);
  }
}

TEST_F(CameraFollowTest, GameModeWidensTheViewWithTheHerdUpToTenDegrees) {
  follow->Init();
  follow->StartFollow();
  for (const auto& [size, fov] : {std::pair{0, 35.0f}, {30, 41.0f}, {50, 45.0f}, {75, 45.0f}}) {
    SetSize(size);
    world.Step();
    EXPECT_NEAR(camera->fieldOfView, fov, 1e-4f) << "size " << size;
  }
}

TEST_F(CameraFollowTest, SkinModeWidensWithoutLimitAndMovesEvenWhenFollowingStopped) {
  follow->Init();
  follow->StopFollow();
  follow->SetCamera(CameraMode::Skin);
  follow->transform().SetPosition({0, 30, -100});
  SetSize(75);
  world.Step();
  EXPECT_NEAR(camera->fieldOfView, 50.0f, 1e-4f);
  // One frame closes s x 15 of the way, s being the smoothed frame time.
  const float s = world.engine().time().SmoothDeltaTime();
  ExpectNear(CameraPosition(), glm::vec3(0, 30, -100) + (glm::vec3(0, 8, -160) - glm::vec3(0, 30, -100)) * (15 * s));
}

TEST_F(CameraFollowTest, GameModeGlidesAfterTheLeaderUntilStopped) {
  follow->Init();
  follow->StartFollow();
  follow->transform().SetLocalEulerAngles({0, 0, 0});
  const glm::vec3 from = CameraPosition();
  MoveLeader(*player->dinasourGrup.Get(), Leader() + glm::vec3(20, 0, 0));  // one frame runs here
  const float s = world.engine().time().SmoothDeltaTime();
  const glm::vec3 goal = Leader() + glm::vec3(0, 45, -40);
  ExpectNear(CameraPosition(), from + (goal - from) * (s * follow->followSpeed), 1e-3f);
  // The rotation turns a share s of the way toward the mode's angle.
  const float turned = glm::degrees(glm::angle(follow->transform().LocalRotation()));
  EXPECT_NEAR(turned, 45.0f * s, 0.05f);

  world.Step(240);
  ExpectNear(CameraPosition(), Leader() + glm::vec3(0, 45, -40), 1e-2f);

  follow->StopFollow();
  const glm::vec3 frozen = CameraPosition();
  MoveLeader(*player->dinasourGrup.Get(), Leader() + glm::vec3(0, 0, 30));
  world.Step(30);
  ExpectNear(CameraPosition(), frozen);
}

// The arena scene's own camera values: the prepared player's herd is in view in both modes.
TEST(ArenaCamera, TheSceneCameraFramesThePlayersHerdInGameAndSkinMode) {
  test::TestWorld world;
  ASSERT_TRUE(world.engine().Get<::engine::SceneManager>().LoadScene("MainScene").Loaded());
  world.Step();
  engine::Camera* camera = engine::Camera::Main(world.engine());
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(CameraFollow::Instance(), nullptr);
  const DinasourGroup& herd = *PlayerControl::Instance()->dinasourGrup.Get();
  const engine::Screen screen = world.engine().screen();

  // The leader on screen, centred across; its height as a share of the screen's, from the bottom.
  const auto expectLeaderAt = [&](const char* mode, float low, float high) {
    SCOPED_TRACE(mode);
    const glm::vec3 leader = camera->WorldToScreenPoint(herd.leaderDinasour->transform().Position());
    EXPECT_GT(leader.z, 0.0f);
    EXPECT_NEAR(leader.x, screen.width * 0.5f, screen.width * 0.1f);
    EXPECT_GT(leader.y, screen.height * low);
    EXPECT_LT(leader.y, screen.height * high);
  };
  expectLeaderAt("game", 0.4f, 0.6f);
  // The whole herd, spread round its start point, is on screen.
  for (const MemberDinasour* body : Live(herd.dinasourList)) {
    const glm::vec3 p = camera->WorldToScreenPoint(body->transform().Position());
    EXPECT_TRUE(p.x > 0 && p.x < screen.width && p.y > 0 && p.y < screen.height);
  }

  CameraFollow::Instance()->SetCamera(CameraMode::Skin);
  world.Step(60);
  // The skin screen's tiles cover the lower part; the preview stands in the gap above them.
  expectLeaderAt("skin", 0.62f, 0.85f);
}

}  // namespace
