// The application data path captured for one engine is not the next engine's: it once stayed for
// the rest of the process, and every later world read the first one's assets folder.
#include "BundleHotFix/AssetBundleFilePath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestWorld.h"

namespace {

using BundleHotFix::AssetBundleFilePath;

TEST(AssetBundleFilePath, TheCapturedApplicationDataPathBelongsToItsEngine) {
  test::TempDir firstAssets;
  test::TempDir secondAssets;
  {
    test::TestWorld first(test::TestWorldOptions{.assetsDir = firstAssets.path()});
    EXPECT_EQ(AssetBundleFilePath::applicationDataPath(), "") << "empty until the update driver captures it";
    EXPECT_EQ(AssetBundleFilePath::ApplicationDataPath(), firstAssets.path().string());
    AssetBundleFilePath::Init();
    EXPECT_EQ(AssetBundleFilePath::applicationDataPath(), firstAssets.path().string());
  }
  test::TestWorld second(test::TestWorldOptions{.assetsDir = secondAssets.path()});
  EXPECT_EQ(AssetBundleFilePath::applicationDataPath(), "");
  EXPECT_EQ(AssetBundleFilePath::ApplicationDataPath(), secondAssets.path().string());
  EXPECT_EQ(AssetBundleFilePath::StreamingPath(), secondAssets.path().string() + "!assets/");
}

}  // namespace
