#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/EditorResourcesInfoData.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "engine/log/Log.h"

namespace {

using BundleHotFix::ResourcesInfoData;

const std::string kList =
    "id,bundleName,versionCode,crc,hashCode\r1,resources.data.csv.n,3,111,aa\r2,resources.lua.n,7,222,bb";

TEST(ResourcesInfoData, ReadsTheRowsOfAList) {
  for (const std::string& text : {kList, kList + "\r"}) {
    ResourcesInfoData list;
    ASSERT_TRUE(list.InitFromString(text));
    EXPECT_EQ(list.DataRow, 2) << "a final carriage return adds no row";
    EXPECT_EQ(list.GetBundleName(2), "resources.lua.n");
    EXPECT_EQ(list.GetVersionCode(1), 3);
    EXPECT_EQ(list.GetCRC(2), "222");
    EXPECT_EQ(list.GetHashCode(1), "aa");
    EXPECT_EQ(list.GetIDByBundleName("resources.lua.n"), 2);
    EXPECT_EQ(list.GetIDByBundleName("resources.ui.panel.n"), -1);
    EXPECT_TRUE(list.IsExistBundle("resources.data.csv.n"));
    EXPECT_FALSE(list.IsExistBundle("resources.ui.panel.n"));
    EXPECT_EQ(list.GetVersionCodeByBundleName("resources.lua.n"), 7);
    EXPECT_EQ(list.GetVersionCodeByBundleName("resources.ui.panel.n"), -1);
  }
}

TEST(ResourcesInfoData, AListWrittenAndReadBackKeepsItsRows) {
  ResourcesInfoData list;
  ASSERT_TRUE(list.InitFromString(kList));
  list.AddRowWithoutId({"resources.ui.panel.n", "1", "333", "cc"});
  list.SetVersionCode(1, 4);
  list.SetCRC(1, "444");
  list.SetHashCode(1, "dd");
  EXPECT_EQ(list.GetIDByBundleName("resources.ui.panel.n"), 3);

  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "ResourceInfoData.csv";
  test::WriteRaw(file, "\xEF\xBB\xBF" + list.GetTotalString());
  ResourcesInfoData read;
  ASSERT_TRUE(read.InitFromPath(file.string()));
  EXPECT_EQ(read.GetTotalString(), list.GetTotalString());
  EXPECT_EQ(read.levelArray[0][0], "id") << "the byte-order mark is not part of the header";
  EXPECT_EQ(read.GetVersionCodeByBundleName("resources.data.csv.n"), 4);
  EXPECT_EQ(read.GetVersionCodeByBundleName("resources.ui.panel.n"), 1);
  EXPECT_EQ(read.GetHashCode(1), "dd");
  EXPECT_EQ(read.GetCRC(3), "333");
}

TEST(ResourcesInfoData, RefusesAListThatIsNotOneWithOneLine) {
  const std::pair<const char*, std::string> cases[] = {
      {"version not a number", "id,bundleName,versionCode,crc,hashCode\r1,a.n,x3,1,a"},
      {"pack listed twice", "id,bundleName,versionCode,crc,hashCode\r1,a.n,3,1,a\r2,a.n,4,1,a"},
      {"other columns", "id,bundleName,crc,versionCode,hashCode\r1,a.n,1,3,a"},
      {"a column missing", "id,bundleName,versionCode,crc\r1,a.n,3,1"},
      {"repeated id", "id,bundleName,versionCode,crc,hashCode\r1,a.n,3,1,a\r1,b.n,3,1,a"},
      {"version past a 32-bit integer", "id,bundleName,versionCode,crc,hashCode\r1,a.n,2147483648,1,a"},
      {"version below a 32-bit integer", "id,bundleName,versionCode,crc,hashCode\r1,a.n,-2147483649,1,a"},
  };
  for (const auto& [what, text] : cases) {
    engine::LogCapture log;
    ResourcesInfoData list;
    EXPECT_FALSE(list.InitFromString(text)) << what;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1) << what;
    EXPECT_EQ(list.DataRow, 0) << what;
    EXPECT_EQ(list.GetVersionCodeByBundleName("a.n"), -1) << what;
  }
}

TEST(ResourcesInfoData, VersionsSpanTheWholeThirtyTwoBitRange) {
  ResourcesInfoData list;
  ASSERT_TRUE(
      list.InitFromString("id,bundleName,versionCode,crc,hashCode\r1,a.n,2147483647,1,a\r2,b.n,-2147483648,1,b"));
  EXPECT_EQ(list.GetVersionCodeByBundleName("a.n"), 2147483647);
  EXPECT_EQ(list.GetVersionCodeByBundleName("b.n"), -2147483647 - 1);
}

TEST(ResourcesInfoData, TellsWhichPackNamesCanBecomeFileNames) {
  for (const char* name : {"resources.data.csv.n", "Bundle", "a_b-c.9", "v0.Z"}) {
    EXPECT_TRUE(ResourcesInfoData::IsSafeBundleName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "../x", "a..b", "/abs", "a/b", "a\\b", "a b", "ä.n", "a:b"}) {
    EXPECT_FALSE(ResourcesInfoData::IsSafeBundleName(name)) << name;
  }
}

TEST(EditorResourcesInfoData, GivesTheNextVersionOfEachPack) {
  test::TempDir project;
  std::filesystem::create_directories(project.path() / "assets/Resources");
  std::filesystem::create_directories(project.path() / "AssetBundles");
  test::TestWorld world(test::TestWorldOptions{.assetsDir = project.path() / "assets"});
  BundleHotFix::AssetBundleFilePath::Init();  // as the update driver's creation does, for this world

  BundleHotFix::EditorResourcesInfoData missing;
  missing.Init();
  EXPECT_FALSE(missing.isExistFile);
  EXPECT_EQ(missing.GetNextVersionCode("a.n"), 1);
  EXPECT_TRUE(world.log().Contains("No AssetInfo file "));
  EXPECT_EQ(missing.GetVersionCode("a.n"), 0);
  EXPECT_EQ(missing.GetHashCode("a.n"), "");

  test::WriteRaw(project.path() / "AssetBundles/ResourceInfoData.csv",
                 "id,bundleName,versionCode,crc,hashCode\r1,a.n,7,1,h7\r2,b.n,2,1,h2");
  BundleHotFix::EditorResourcesInfoData found;
  found.Init();
  EXPECT_TRUE(found.isExistFile);
  EXPECT_EQ(found.GetNextVersionCode("a.n"), 8);
  EXPECT_EQ(found.GetVersionCode("b.n"), 2);
  EXPECT_EQ(found.GetHashCode("a.n"), "h7");
  world.log().Clear();
  EXPECT_EQ(found.GetNextVersionCode("c.n"), 1);
  EXPECT_TRUE(world.log().Contains("New Bundle"));
  EXPECT_EQ(found.GetVersionCode("c.n"), 0);
  EXPECT_EQ(found.GetHashCode("c.n"), "");

  test::WriteRaw(project.path() / "AssetBundles/ResourceInfoData.csv", "id,bundleName\r1,a.n\r1,b.n");
  BundleHotFix::EditorResourcesInfoData broken;
  EXPECT_FALSE(broken.InitFromPath((project.path() / "AssetBundles/ResourceInfoData.csv").string()));
  EXPECT_EQ(broken.GetVersionCode("a.n"), 0);
}

}  // namespace
