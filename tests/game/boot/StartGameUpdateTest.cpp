/*
 * Runs the boot scene's start-up with the update check switched on, against a local test server.
 * LoadBoot loads the scene and points its update driver at that server; the start-up itself runs
 * in the first step after that, so tests change the driver in between. The outcome is read from
 * the log, where the update's report has to come before the line naming the load mode, and from
 * the mode the ResourceMgr ends up with.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boot/ResourceMgr.h"
#include "boot/StartGame.h"
#include "common/RecordingHost.h"
#include "engine/assets/SceneManager.h"
#include "game/BundleHotFix/UpdateFixture.h"

namespace {

using BundleHotFix::UpdateAssetBundle;

/// The boot scene with its start-up asked to update from the test server.
class StartGameUpdate : public test::UpdateFixture {
 public:
  StartGameUpdate() { world.engine().Install<engine::HostActivity>(std::make_unique<test::RecordingHost>()); }

  // Loads the scene without stepping it. The settings below have to be made before the first
  // frame, in which the start-up reads them, and the returned driver lets a test change more of
  // them in time.
  UpdateAssetBundle& LoadBoot() {
    EXPECT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("Boot").Loaded());
    world.engine().FindObjectOfType<StartGame>()->isCheckFixUpdate = true;
    UpdateAssetBundle* driver = UpdateAssetBundle::Instance();
    EXPECT_NE(driver, nullptr) << "the boot scene holds the update driver";
    driver->serverAddr = server.BaseUrl();
    driver->httpOptions.lowSpeedSeconds = 1;
    return *driver;
  }
  bool StepUntilLogged(const std::string& text) {
    return StepUntil([&] { return world.log().Contains(text); });
  }
  /// Index of the first log line holding text, -1 when none does.
  int LineOf(const std::string& text) {
    const auto lines = world.log().Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(StartGameUpdate, WithUpdatesOffTheFailureIsReportedInsideTheStartUp) {
  // The start-up still asks for an update here; it is the driver that has updates turned off.
  LoadBoot().isOpenUpdateAssets = false;
  world.Step();  // the first frame: the start-up runs and the report arrives at once
  EXPECT_TRUE(world.log().Contains("资源更新失败"));
  // LineOf gives -1 for a missing text, which would pass the comparison below, so both lines are
  // first shown to exist.
  EXPECT_GE(LineOf("资源加载方式 Resources"), 0);
  EXPECT_LT(LineOf("资源更新失败"), LineOf("资源加载方式 Resources"));
  EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::Resources);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(StartGameUpdate, AnUpdateWithEveryPackInPlaceSwitchesToPacks) {
  // The server offers version 2 with three packs, while version 1 is installed with none, so all
  // three have to be downloaded.
  Release(2, "1.0.0",
          {{"a.n", 1, test::RandomBytes(500, 1)},
           {"b.n", 1, test::RandomBytes(500, 2)},
           {"c.n", 1, test::RandomBytes(500, 3)}});
  Installed(1, "1.0.0", {});
  // Cuts the second pack after 100 bytes, once; the next attempt gets it whole.
  server.SetFault("/b.n.gz", {.cutAfterBytes = 100, .times = 1});
  LoadBoot();
  // Waits for the line without its mode, so a wrong mode fails the checks below instead of running
  // into the step limit.
  ASSERT_TRUE(StepUntilLogged("资源加载方式 "));
  EXPECT_EQ(world.log().Count("正在下载第1个文件,总共3文件"), 1);
  EXPECT_EQ(world.log().Count("正在下载第2个文件,总共3文件"), 2) << "the retry of the cut pack says so again";
  EXPECT_EQ(world.log().Count("正在下载第3个文件,总共3文件"), 1);
  EXPECT_EQ(world.log().Count("正在解压第1个文件,总共3文件"), 1);
  EXPECT_GE(LineOf("完成资源更新"), 0);
  EXPECT_LT(LineOf("完成资源更新"), LineOf("资源加载方式 AssetBundle"));
  EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::AssetBundle);
  ASSERT_TRUE(StepUntil([&] { return world.engine().Get<engine::SceneManager>().ActiveSceneName() == "MainScene"; }));
  EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::AssetBundle) << "the loader keeps its mode there";
}

// The boot scene lost its driver: the start-up says so and goes on with the built-in resources
// instead of waiting for a report that never comes.
TEST_F(StartGameUpdate, ABootSceneWithoutItsUpdateDriverStartsOnTheBuiltInResources) {
  UpdateAssetBundle& driver = LoadBoot();
  // Destroyed before the first frame, so the start-up finds no driver when it looks for one.
  world.engine().DestroyImmediate(driver.gameObject());
  ASSERT_EQ(UpdateAssetBundle::Instance(), nullptr);
  world.Step();
  EXPECT_TRUE(world.log().Contains("StartGame: the boot scene has no UpdateAssetBundle"));
  EXPECT_GE(LineOf("资源更新失败"), 0);
  EXPECT_GE(LineOf("资源加载方式 Resources"), 0);
  ASSERT_TRUE(StepUntil([&] { return world.engine().Get<engine::SceneManager>().ActiveSceneName() == "MainScene"; }));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(StartGameUpdate, AnUnreachableServerOnAFirstRunKeepsTheBuiltInResources) {
  // Without the update folder nothing from an earlier update is left, as on a first run.
  std::filesystem::remove_all(updateDir());
  // Replaces the test server with a local port that is expected to refuse connections, so the
  // update fails without waiting for an answer.
  LoadBoot().serverAddr = "http://127.0.0.1:1/";
  ASSERT_TRUE(StepUntilLogged("资源加载方式 "));
  EXPECT_TRUE(world.log().Contains("资源更新失败"));
  EXPECT_TRUE(world.log().Contains("资源加载方式 Resources"));
}

}  // namespace
