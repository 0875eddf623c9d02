#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/BundleLoadManager.h"
#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/Loom.h"
#include "BundleHotFix/SceneLoadPrefab.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "common/DinopackRelease.h"
#include "common/PackFiles.h"
#include "common/TestHttpServer.h"
#include "common/TestWorld.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {

using BundleHotFix::BundleLoadManager;
using BundleHotFix::ResType;
using BundleHotFix::SceneLoadPrefab;

constexpr const char* kPack = "bundlehotfix.example.prefab.n";

// The example scene over an update folder; the example pack comes from the committed source folder
// through the pack tool unless a test writes its own.
struct ExampleScene {
  test::TestWorld world;
  std::filesystem::path folder = BundleHotFix::AssetBundleFilePath::ServerExtensionDataPath();

  void InstallShippedRelease() { test::InstallDinopackRelease(test::GameAssetsDir() / "Resources", folder); }
  SceneLoadPrefab& Driver() {
    EXPECT_TRUE(world.engine().Get<engine::SceneManager>().LoadScene("BundleHotFixExample").Loaded());
    world.Step();
    world.log().Clear();
    SceneLoadPrefab* driver = world.engine().FindObjectOfType<SceneLoadPrefab>();
    EXPECT_NE(driver, nullptr);
    return *driver;
  }
  std::vector<std::string> CanvasChildren() {
    std::vector<std::string> names;
    for (engine::Transform* child : world.engine().Find("Canvas")->transform().Children())
      names.push_back(child->gameObject().name);
    return names;
  }
};

void ExpectTheFiveObjectsPlaced(ExampleScene& w) {
  for (const char* name : {"baoshi.prefab", "libao.prefab"}) {
    engine::GameObject* object = w.world.engine().Find(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->transform().Parent(), nullptr) << name << " stays where it was made";
  }
  EXPECT_EQ(w.world.engine().Find("baoshi.prefab")->transform().LocalPosition(), glm::vec3(-1.5f, 0.5f, 0.0f));
  EXPECT_EQ(w.CanvasChildren(), (std::vector<std::string>{"button.prefab", "Image1.prefab", "Image2.prefab"}));
  const struct {
    const char* name;
    glm::vec3 at;
  } onCanvas[] = {{"button.prefab", {0, 0, 0}}, {"Image1.prefab", {0, 100, 0}}, {"Image2.prefab", {0, -100, 0}}};
  for (const auto& expected : onCanvas) {
    engine::GameObject* object = w.world.engine().Find(expected.name);
    ASSERT_NE(object, nullptr) << expected.name;
    EXPECT_EQ(object->transform().LocalPosition(), expected.at) << expected.name;
    ASSERT_NE(object->GetComponent<engine::Image>(), nullptr) << expected.name;
    EXPECT_NE(object->GetComponent<engine::Image>()->GetSprite(), nullptr) << expected.name << " shows an atlas sprite";
  }
  EXPECT_NE(w.world.engine().Find("button.prefab")->GetComponent<engine::Button>(), nullptr);
}

// The scene as shipped: its update driver has no key, so it reports at once and the objects come
// from the packs already in the update folder.
TEST(SceneLoadPrefab, TheShippedScenePlacesTheFiveObjectsOfTheExamplePackByItself) {
  ExampleScene w;
  w.InstallShippedRelease();
  ASSERT_TRUE(w.world.engine().Get<engine::SceneManager>().LoadScene("BundleHotFixExample").Loaded());
  w.world.Step();
  EXPECT_TRUE(w.world.log().Contains("资源更新失败"));
  ExpectTheFiveObjectsPlaced(w);
  EXPECT_EQ(w.world.log().Count("load fail"), 0);
}

// The same scene pointed at a server: it updates first, then places what the update brought.
TEST(SceneLoadPrefab, TheShippedSceneUpdatesFromItsServerAndThenPlacesTheObjects) {
  ExampleScene w;
  test::TempDir release;
  std::string publicKey;
  test::BuildDinopackRelease(test::GameAssetsDir() / "Resources", release.path(), publicKey);
  test::TestHttpServer server(release.path());
  BundleHotFix::HotFixConfig::Instance()->updatePublicKey = publicKey;
  ASSERT_TRUE(w.world.engine().Get<engine::SceneManager>().LoadScene("BundleHotFixExample").Loaded());
  BundleHotFix::UpdateAssetBundle* driver = BundleHotFix::UpdateAssetBundle::Instance();
  ASSERT_NE(driver, nullptr) << "the scene holds its update driver";
  driver->serverAddr = server.BaseUrl();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!w.world.engine().Find("Image2.prefab") && std::chrono::steady_clock::now() < deadline) {
    w.world.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(w.world.log().Contains("完成资源更新"));
  EXPECT_EQ(server.CountRequests("GET", std::string("/") + kPack + ".gz"), 1);
  ExpectTheFiveObjectsPlaced(w);
  while (BundleHotFix::Loom::numThreads() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(SceneLoadPrefab, AnObjectThePackLacksIsSkippedAndTheOthersArePlaced) {
  ExampleScene w;
  test::WriteManifest(w.folder, {{kPack, {}}});
  const std::string ui = R"({"name": "ui", "components": [{"type": "RectTransform"}]})";
  test::WritePack(w.folder, kPack,
                  {{"BundleHotFix/Example/Prefab/baoshi.prefab", R"({"name": "gem"})"},
                   {"BundleHotFix/Example/Prefab/libao.prefab", R"({"name": "gift"})"},
                   {"BundleHotFix/Example/Prefab/button.prefab", ui},
                   {"BundleHotFix/Example/Prefab/Image2.prefab", ui}});
  ASSERT_TRUE(w.world.engine().Get<engine::SceneManager>().LoadScene("BundleHotFixExample").Loaded());
  w.world.Step();
  EXPECT_EQ(w.CanvasChildren(), (std::vector<std::string>{"button.prefab", "Image2.prefab"}));
  EXPECT_EQ(w.world.engine().Find("Image2.prefab")->transform().LocalPosition(), glm::vec3(0, -100, 0));
  EXPECT_NE(w.world.engine().Find("libao.prefab"), nullptr);
  EXPECT_EQ(w.world.log().Count(std::string(kPack) + " load fail"), 1) << "Image1 only";
}

TEST(SceneLoadPrefab, TheUpdateHandlersLogTheProgressAndPlaceTheObjectsAtTheEndEitherWay) {
  for (const bool isOk : {true, false}) {
    SCOPED_TRACE(isOk);
    ExampleScene w;
    std::vector<std::function<void(bool)>> finish;
    std::vector<std::function<void(int, int)>> download;
    std::vector<std::function<void(int, int)>> decompress;
    w.Driver().SubscribeUpdate(finish, download, decompress);
    ASSERT_EQ(finish.size(), 1u);
    ASSERT_EQ(download.size(), 1u);
    ASSERT_EQ(decompress.size(), 1u);
    download[0](1, 3);
    decompress[0](2, 3);
    finish[0](isOk);
    const auto lines = w.world.log().Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "正在下载第1个文件,总共3文件");
    EXPECT_EQ(lines[1].text, "正在解压第2个文件,总共3文件");
    EXPECT_EQ(lines[2].text, isOk ? "完成资源更新" : "资源更新失败");
    EXPECT_EQ(w.world.log().Count(std::string(kPack) + " load fail"), 5)
        << "the objects were asked for, with no pack here";
  }
}

TEST(SceneLoadPrefab, HandlersOfAGoneDriverDoNothing) {
  ExampleScene w;
  std::vector<std::function<void(bool)>> finish;
  std::vector<std::function<void(int, int)>> download;
  std::vector<std::function<void(int, int)>> decompress;
  SceneLoadPrefab& driver = w.Driver();
  driver.SubscribeUpdate(finish, download, decompress);
  engine::GameObject::Destroy(driver.gameObject());
  w.world.Step();
  download[0](1, 1);
  decompress[0](1, 1);
  finish[0](true);
  EXPECT_TRUE(w.world.log().Lines().empty());
}

TEST(BundleLoadManager, OnlyThePackModeLoadsAndNoneMeansTheLoadersOwnMode) {
  ExampleScene w;
  test::WriteManifest(w.folder, {{kPack, {}}});
  test::WritePack(w.folder, kPack,
                  {{"BundleHotFix/Example/Prefab/baoshi.prefab", R"({"name": "gem"})"},
                   {"BundleHotFix/Example/Prefab/notes.txt", "hello"}});
  BundleLoadManager& loader = *BundleLoadManager::Instance();
  ASSERT_EQ(loader.curResType, ResType::AssetBundle);

  engine::GameObject* gem = loader.LoadPrefab("baoshi", ResType::None);
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->name, "baoshi.prefab") << "named as asked, the extension included";
  EXPECT_NE(loader.LoadPrefab("baoshi", ResType::AssetBundle), gem) << "a new instance each time";
  for (const ResType mode : {ResType::Resources, ResType::AssetDatabase}) {
    EXPECT_EQ(loader.LoadPrefab("baoshi", mode), nullptr);
    loader.curResType = mode;
    EXPECT_EQ(loader.LoadPrefab("baoshi", ResType::None), nullptr);
    loader.curResType = ResType::AssetBundle;
  }
  EXPECT_TRUE(w.world.log().Lines().empty()) << "other modes yield nothing silently";

  const auto notes = loader.AssetBundleLoadText(kPack, "notes");
  ASSERT_TRUE(notes.has_value());
  EXPECT_EQ(notes->text, "hello");
  EXPECT_EQ(loader.AssetBundleLoadText(kPack, "baoshi.prefab"), std::nullopt) << "a template is no text";
  EXPECT_EQ(loader.AssetBundleLoad(kPack, "notes"), nullptr) << "a text is no template";
  EXPECT_EQ(loader.LoadPrefab("absent", ResType::None), nullptr);
  EXPECT_EQ(w.world.log().Count(std::string(kPack) + " load fail"), 3);
}

TEST(BundleLoadManager, InitKeepsTheLoaderAcrossSceneLoads) {
  ExampleScene w;
  BundleLoadManager* loader = BundleLoadManager::Instance();
  loader->Init();
  w.Driver();
  EXPECT_EQ(BundleLoadManager::Instance(), loader);
}

}  // namespace
