/*
 * Follows the start-up from the boot scene to the main scene when no update is asked for, using a
 * recording host and the log to see each stage.
 */
#include <gtest/gtest.h>

#include <memory>

#include "boot/ResourceMgr.h"
#include "common/RecordingHost.h"
#include "common/TestWorld.h"
#include "engine/assets/SceneManager.h"

namespace {

TEST(StartGame, WithoutTheUpdateTheMainSceneLoadsPointEightSecondsAfterTheFirstFrame) {
  test::TestWorld world;
  // Installed before the boot scene loads, so the first call of the start-up is recorded. The
  // engine owns the host; the reference serves to read its events.
  auto& host = static_cast<test::RecordingHost&>(
      world.engine().Install<engine::HostActivity>(std::make_unique<test::RecordingHost>()));
  auto& scenes = world.engine().Get<engine::SceneManager>();
  ASSERT_TRUE(scenes.LoadScene("Boot").Loaded());
  EXPECT_TRUE(world.log().Contains("Init AndroidManager"));

  world.Step();  // the first frame: the start-up runs
  ASSERT_FALSE(host.events.empty());
  EXPECT_EQ(host.events.front(), (std::pair<std::string, std::string>{"LoadingStart", ""}));
  EXPECT_TRUE(world.log().Contains("资源加载方式 Resources"));
  EXPECT_TRUE(world.log().Contains("IELoadScene"));

  // At 60 frames a second, 47 frames make 0.783 s and the 48th reaches 0.8 s.
  world.Step(47);
  EXPECT_EQ(scenes.ActiveSceneName(), "Boot") << "0.8 s have not passed";
  world.Step();
  EXPECT_EQ(scenes.ActiveSceneName(), "MainScene");
  ASSERT_NE(ResourceMgr::Instance(), nullptr);
  EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::Resources);
  EXPECT_NE(world.engine().Find("AndroidManager"), nullptr) << "the bridge survives the scene change";
  EXPECT_EQ(world.log().Count("资源更新"), 0) << "no update ran";
}

}  // namespace
