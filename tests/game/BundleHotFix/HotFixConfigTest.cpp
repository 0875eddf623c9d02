/*
 * Checks how hot-fix settings are parsed from JSON text, how the settings asset is loaded and
 * kept, and where the update folder lies. The parsing cases hand text straight to Parse, while the
 * Instance and path cases first build a TestWorld and compare results with its folders and log. A
 * refused text or an absent asset shows twice: as an empty result and as exactly one error line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/HotFixConfig.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"

namespace {

using BundleHotFix::HotFixConfig;
using BundleHotFix::ResType;

TEST(HotFixConfig, ReadsEveryFieldAndKeepsDefaultsForAbsentOnes) {
  const auto full = HotFixConfig::Parse(R"({"isOpenUpdate": true, "resType": "AssetBundle",
      "_editorListItemStates": {"list": true}, "assetDirectoryList": [{"path": "Resources/Lua"}, {"path": "X/Y"}],
      "updatePublicKey": "abc="})",
                                        "config");
  ASSERT_TRUE(full);
  EXPECT_TRUE(full->isOpenUpdate);
  EXPECT_EQ(full->resType, ResType::AssetBundle);
  EXPECT_EQ(full->_editorListItemStates.at("list"), true);
  ASSERT_EQ(full->assetDirectoryList.size(), 2u);
  EXPECT_EQ(full->assetDirectoryList[1].path, "X/Y");
  EXPECT_EQ(full->updatePublicKey, "abc=");

  // The enum is accepted by number as well as by name, so 1 and "AssetBundle" give the same value.
  EXPECT_EQ(HotFixConfig::Parse(R"({"resType": 1})", "config")->resType, ResType::AssetBundle);
  const auto empty = HotFixConfig::Parse("{}", "config");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->isOpenUpdate);
  EXPECT_EQ(empty->resType, ResType::AssetDatabase);
  EXPECT_TRUE(empty->assetDirectoryList.empty());
  EXPECT_EQ(empty->updatePublicKey, "");
}

TEST(HotFixConfig, RefusesMalformedSettingsWithOneLine) {
  // Between them the texts cover a wrong root type, cut-off JSON, wrong value types, null, an
  // unknown enum name and unknown keys at both levels. One bad entry refuses the whole text; an
  // unknown key is an error, not something to skip.
  for (const char* text : {"[]", "{", R"({"isOpenUpdate": 1})", R"({"resType": "Disk"})", R"({"unknown": 1})",
                           R"({"assetDirectoryList": ["Lua"]})", R"({"assetDirectoryList": [{"path": 3}]})",
                           R"({"assetDirectoryList": [{"path": "a", "more": 1}]})", R"({"updatePublicKey": null})",
                           R"({"updatePublicKey": []})", R"({"_editorListItemStates": {"a": 1}})",
                           R"({"_editorListItemStates": [true]})", R"({"isOpenUpdate": {}})"}) {
    // A new capture for each text keeps the count below to that text alone.
    engine::LogCapture log;
    EXPECT_FALSE(HotFixConfig::Parse(text, "config")) << text;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1) << text;
  }
}

TEST(HotFixConfig, TheShippedAssetLoadsWithoutAKey) {
  test::TestWorld world;
  HotFixConfig* config = HotFixConfig::Instance();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(HotFixConfig::Instance(), config) << "kept after the first load";
  EXPECT_EQ(config->updatePublicKey, "");
  ASSERT_EQ(config->assetDirectoryList.size(), 4u);
  EXPECT_EQ(config->assetDirectoryList[3].path, "BundleHotFix/Example/Prefab") << "the example scene's pack";
}

TEST(HotFixConfig, AMissingAssetGivesOneLineAndNothing) {
  test::TempDir assets;
  // The assets folder is an empty temporary one, so there is no settings asset to find. It is
  // declared before the world and therefore outlives it.
  test::TestWorld world(test::TestWorldOptions{.assetsDir = assets.path()});
  EXPECT_EQ(HotFixConfig::Instance(), nullptr);
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 1);
}

TEST(AssetBundleFilePath, TheUpdateFolderLiesInTheWritableDataFolder) {
  test::TestWorld world;
  const std::string root = world.dataDir().string() + "/";
  EXPECT_EQ(BundleHotFix::AssetBundleFilePath::RootPath(), root);
  // The stored preference has no trailing slash, unlike RootPath.
  EXPECT_EQ(world.engine().prefs().GetString("DataPath"), world.dataDir().string());
  const std::string folder = BundleHotFix::AssetBundleFilePath::ServerExtensionDataPath();
  EXPECT_EQ(folder, root + "ServerExtensionData/");
  // The test never creates this folder itself, so it must exist by the time the path has been
  // returned.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(BundleHotFix::AssetBundleFilePath::GetStreamingPath_for_www().starts_with("file:///"));
  EXPECT_TRUE(BundleHotFix::AssetBundleFilePath::GetStreamingPath_for_www().ends_with("/StreamingAssets/"));
}

}  // namespace
