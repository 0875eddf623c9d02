/*
 * Checks the loader that opens packs from the update folder along with the dependencies named by a
 * manifest. The cases write packs and a manifest, ask for packs by name, and then look at
 * bundleDic, the run-wide cache, at bundleTag, the names visited by the current request, and at
 * the log. GetAssetBundleByName starts a new request, whereas GetAssetBundle continues the current
 * one, so the same name can yield a pack through the first and nothing through the second. Files
 * rewritten between calls show whether a pack or the manifest was read again or served from
 * memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/LoadAssetsManager.h"
#include "common/PackFiles.h"
#include "common/TestWorld.h"
#include "engine/core/GameObject.h"

namespace {

using BundleHotFix::LoadAssetsManager;

// A test world whose update folder the packs are written to, with a fresh run-wide pack loader.
struct UpdateFolder {
  // Members are initialised in declaration order, so the world must stay first: the folder path
  // and the loader are both obtained with it already in place.
  test::TestWorld world;
  std::filesystem::path folder = BundleHotFix::AssetBundleFilePath::ServerExtensionDataPath();
  LoadAssetsManager& loader = *LoadAssetsManager::Instance();

  // Writes a pack whose single file, Data/a.txt, is what TextOf finds under the short name a.
  // Calling it again replaces the file on disk but leaves an already opened pack with its old
  // contents.
  void Pack(const std::string& name, const std::string& text = "x") {
    test::WritePack(folder, name, {{"Data/a.txt", text}});
  }
  // Looks into the cache without opening anything. Null means either no entry or an entry kept
  // empty after a failed open; a case that must tell these apart also asks bundleDic().contains.
  std::shared_ptr<engine::ResourcePack> Cached(const std::string& name) const {
    const auto it = LoadAssetsManager::bundleDic().find(name);
    return it == LoadAssetsManager::bundleDic().end() ? nullptr : it->second;
  }
  // Goes through LoadAsset, so unlike Cached it may open the pack and its dependencies as a side
  // effect.
  std::string TextOf(const std::string& bundleName) {
    const auto asset = loader.LoadAsset(bundleName, "a");
    return asset ? asset->bytes : "<nothing>";
  }
  // Counts the failed attempts to open this one file, which tells a retry apart from an answer out
  // of the cache.
  int NotOpened(const std::string& name) {
    return world.log().Count("resource pack " + (folder / name).string() + " not opened");
  }
};

TEST(LoadAssetsManager, TheUpdateFolderHoldsEachPackUnderItsOwnName) {
  UpdateFolder w;
  EXPECT_EQ(w.loader.GetBundleOptionalFilePath("resources.lua.n"),
            (w.world.dataDir() / "ServerExtensionData/resources.lua.n").string());
}

TEST(LoadAssetsManager, ACycleOpensBothPacksOnceAndStopsAtTheNameAlreadyVisited) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"a.n", {"b.n"}}, {"b.n", {"a.n"}}});
  w.Pack("a.n", "from a");
  w.Pack("b.n", "from b");

  // The walk tags a.n, goes on to its dependency b.n and tags that, then meets a.n again and
  // stops. That leaves two cache entries and two tags.
  const auto a = w.loader.GetAssetBundleByName("a.n");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, w.Cached("a.n"));
  const auto b = w.Cached("b.n");
  ASSERT_NE(b, nullptr) << "the dependency is opened before the pack";
  EXPECT_TRUE(b->IsOpen());
  EXPECT_EQ(LoadAssetsManager::bundleDic().size(), 2u);
  EXPECT_EQ(w.loader.bundleTag.size(), 2u);

  EXPECT_EQ(w.loader.GetAssetBundleByName("b.n"), b) << "a cached pack is not opened again";
  EXPECT_EQ(w.loader.bundleTag.size(), 1u)
      << "each top-level request starts a new walk; a cached pack's dependencies are not visited";
  EXPECT_EQ(w.TextOf("b.n"), "from b");
  EXPECT_EQ(w.world.log().Lines().size(), 0u);
}

TEST(LoadAssetsManager, ASharedDependencyIsOpenedOnceAndItsSecondVisitInTheSameRequestYieldsNothing) {
  UpdateFolder w;
  // Both a.n and c.n need b.n. The walk from a.n opens b.n first; when c.n asks for it again the
  // visit yields nothing, yet c.n still opens, which gives three entries.
  test::WriteManifest(w.folder, {{"a.n", {"b.n", "c.n"}}, {"b.n", {}}, {"c.n", {"b.n"}}});
  for (const char* name : {"a.n", "b.n", "c.n"}) w.Pack(name);

  ASSERT_NE(w.loader.GetAssetBundleByName("a.n"), nullptr);
  EXPECT_EQ(LoadAssetsManager::bundleDic().size(), 3u);
  EXPECT_EQ(w.loader.GetAssetBundle("b.n"), nullptr) << "visited in this request";
  EXPECT_EQ(w.loader.GetAssetBundle("a.n"), nullptr);
  EXPECT_NE(w.loader.GetAssetBundleByName("b.n"), nullptr) << "a new request may have it";
}

TEST(LoadAssetsManager, AMissingPackIsCachedEmptyAndNeverOpenedAgain) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"a.n", {"gone.n"}}, {"c.n", {"gone.n"}}});
  w.Pack("a.n");
  w.Pack("c.n");

  EXPECT_NE(w.loader.GetAssetBundleByName("a.n"), nullptr) << "a pack does not need its dependencies to open";
  EXPECT_NE(w.loader.GetAssetBundleByName("c.n"), nullptr);
  EXPECT_EQ(w.loader.GetAssetBundleByName("gone.n"), nullptr);
  ASSERT_TRUE(LoadAssetsManager::bundleDic().contains("gone.n"));
  EXPECT_EQ(w.Cached("gone.n"), nullptr);
  // Three requests reached gone.n, two as a dependency and one directly. A single log line shows
  // that the later ones were answered by the empty entry.
  EXPECT_EQ(w.NotOpened("gone.n"), 1) << "the file was tried once";

  // The file exists from here on, so a null result can only come from the cached empty entry.
  w.Pack("gone.n");
  EXPECT_EQ(w.loader.GetAssetBundleByName("gone.n"), nullptr) << "the empty entry stands until everything is unloaded";
  w.loader.UnLoadAssetBundle("gone.n");
  EXPECT_EQ(w.loader.GetAssetBundleByName("gone.n"), nullptr) << "only open packs are unloaded one by one";
  w.loader.UnLoadAllBundle();
  EXPECT_NE(w.loader.GetAssetBundleByName("gone.n"), nullptr);
  // Still one: the last attempt succeeded and added no failure line.
  EXPECT_EQ(w.NotOpened("gone.n"), 1);
}

TEST(LoadAssetsManager, WithoutAManifestEveryRequestFailsWithATraceAndIsNotCached) {
  UpdateFolder w;
  w.Pack("a.n");
  EXPECT_EQ(w.loader.GetAssetBundleByName("a.n"), nullptr);
  EXPECT_FALSE(LoadAssetsManager::bundleDic().contains("a.n"));
  // The name is tagged even though the request failed, so the tag is set without waiting for a
  // manifest.
  EXPECT_TRUE(w.loader.bundleTag.contains("a.n"));
  const std::string walk =
      "no pack manifest to name the dependencies of a.n\n  at LoadAssetsManager.GetAssetBundle(a.n)";
  int traced = 0;
  // Compares the whole text rather than a fragment, so the message and its trace must form one
  // entry, logged at Info level.
  for (const auto& line : w.world.log().Lines()) {
    if (line.text == walk) {
      ++traced;
      EXPECT_EQ(line.level, engine::LogLevel::Info);
    }
  }
  EXPECT_EQ(traced, 1);
  // The failure inside BundleManifest has a trace of its own, innermost call first.
  EXPECT_EQ(w.world.log().Count(
                "is not available\n  at LoadAssetsManager.BundleManifest\n  at LoadAssetsManager.GetAssetBundle(a.n)"),
            1);

  test::WriteManifest(w.folder, {{"a.n", {}}});
  EXPECT_NE(w.loader.GetAssetBundleByName("a.n"), nullptr) << "the manifest is tried again at the next request";
  EXPECT_NE(w.loader.BundleManifest(), nullptr);
}

TEST(LoadAssetsManager, AManifestPackWithoutTheManifestIsNothingAndTriedAgain) {
  UpdateFolder w;
  // Bundle is the pack the manifest is read from. Here it exists but lacks
  // AssetBundleManifest.json, a different failure from having no such pack.
  test::WritePack(w.folder, "Bundle", {{"other.txt", "x"}});
  EXPECT_EQ(w.loader.BundleManifest(), nullptr);
  EXPECT_EQ(w.loader.LoadAsset("a.n", "a"), std::nullopt);
  EXPECT_EQ(w.world.log().Count("no pack manifest to name the dependencies of a.n"), 1);
  // One search comes from the direct BundleManifest call and one from LoadAsset, so a failed
  // search is not remembered.
  EXPECT_EQ(w.world.log().Count("AssetBundleManifest.json: no pack manifest"), 2) << "looked for at each use";
}

TEST(LoadAssetsManager, WhileSwitchedOffNoPackIsOpened) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"a.n", {}}});
  w.Pack("a.n");
  // Manifest and pack are both in place, so the switch alone accounts for the empty results below.
  LoadAssetsManager::isLoadFromBundle() = false;
  EXPECT_EQ(w.loader.GetAssetBundleByName("a.n"), nullptr);
  EXPECT_EQ(w.loader.LoadAsset("a.n", "a"), std::nullopt);
  EXPECT_EQ(w.loader.GetAllPrefabNameInBundle("a.n"), std::nullopt);
  EXPECT_TRUE(LoadAssetsManager::bundleDic().empty());
}

TEST(LoadAssetsManager, AssetsAreFoundByNameAndAMissingOneIsNothing) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"p.n", {}}});
  test::WritePack(w.folder, "p.n", {{"Data/CSV/ModelData.csv", "id,Name"}, {"Prefab/Cube.prefab", "{}"}});
  // An asset is found by its file name without the folder, either bare, as here, or with its
  // extension, as with Cube.prefab below.
  const auto table = w.loader.LoadAsset("p.n", "ModelData");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->path, "Data/CSV/ModelData.csv");
  EXPECT_EQ(table->bytes, "id,Name");
  EXPECT_EQ(table->AsText()->name, "ModelData");
  const auto cube = w.loader.LoadAsset("p.n", "Cube.prefab");
  ASSERT_TRUE(cube.has_value());
  EXPECT_EQ(cube->AsText(), std::nullopt) << "a template is no text asset";
  EXPECT_EQ(w.loader.LoadAsset("p.n", "Absent"), std::nullopt);
  EXPECT_EQ(w.loader.LoadAsset("absent.n", "ModelData"), std::nullopt);
}

// A script or table that happens to hold a JSON object must not become a live object.
TEST(LoadAssetsManager, OnlyPrefabAndJsonAssetsAreTemplates) {
  UpdateFolder w;
  const std::vector<std::pair<std::string, bool>> assets = {
      {"Prefab/Cube.prefab", true}, {"UI/Panel/Main.json", true}, {"Data/obj.txt", false}, {"Lua/obj.lua", false}};
  test::PackEntries files;
  // All four files hold the same JSON object, so only the extension can decide which becomes a
  // live object.
  for (const auto& [path, isTemplate] : assets) files[path] = R"({"name": "x"})";
  test::WriteManifest(w.folder, {{"p.n", {}}});
  test::WritePack(w.folder, "p.n", files);
  for (const auto& [path, isTemplate] : assets) {
    SCOPED_TRACE(path);
    // The extension is kept in the name because obj alone would fit both obj.txt and obj.lua.
    const auto asset = w.loader.LoadAsset("p.n", std::filesystem::path(path).filename().string());
    ASSERT_TRUE(asset.has_value());
    engine::GameObject* instance = asset->Instantiate(w.world.engine(), "made");
    EXPECT_EQ(instance != nullptr, isTemplate);
    if (instance) {
      EXPECT_EQ(instance->name, "made");
    }
  }
}

TEST(LoadAssetsManager, PrefabNamesAreTheFileNamesWithEveryPrefabTakenOut) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"p.n", {}}});
  test::WritePack(w.folder, "p.n",
                  {{"BundleHotFix/Example/Prefab/baoshi.prefab", "{}"},
                   {"top.prefab", "{}"},
                   {"Deep/twice.prefab.prefab", "{}"},
                   {"UI/Panel/MainPanel.json", "{}"},
                   {"plain", "x"}});
  const auto names = w.loader.GetAllPrefabNameInBundle("p.n");
  ASSERT_TRUE(names.has_value());
  // Every ".prefab" is removed, so twice.prefab.prefab becomes twice, while other extensions stay.
  // The order is that of the full paths, capitals before small letters, which puts
  // UI/Panel/MainPanel.json ahead of plain and top.prefab last.
  EXPECT_EQ(*names, (std::vector<std::string>{"baoshi", "twice", "MainPanel.json", "plain", "top"}));
  EXPECT_EQ(w.loader.GetAllPrefabNameInBundle("absent.n"), std::nullopt);
}

TEST(LoadAssetsManager, APackUnloadedAloneOrWithItsDependenciesIsOpenedAfreshFromItsFile) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"a.n", {"b.n"}}, {"b.n", {}}});
  w.Pack("a.n", "a one");
  w.Pack("b.n", "b one");
  const auto held = w.loader.GetAssetBundleByName("a.n");
  ASSERT_NE(held, nullptr);

  w.loader.UnLoadAssetBundle("a.n");
  EXPECT_FALSE(held->IsOpen()) << "closed, though still held";
  EXPECT_FALSE(LoadAssetsManager::bundleDic().contains("a.n"));
  EXPECT_NE(w.Cached("b.n"), nullptr) << "its dependency stays";
  // Both files change but only a.n was unloaded, so the text read next reveals which pack was
  // opened again.
  w.Pack("a.n", "a two");
  w.Pack("b.n", "b two");
  EXPECT_EQ(w.TextOf("a.n"), "a two");
  EXPECT_EQ(w.TextOf("b.n"), "b one") << "the dependency was not reopened";

  // Held here because the cache entry will be gone when the test asks whether the pack was closed.
  const auto b = w.Cached("b.n");
  w.loader.UnLoadWithDependen("a.n");
  EXPECT_TRUE(LoadAssetsManager::bundleDic().empty());
  EXPECT_FALSE(b->IsOpen());
  EXPECT_EQ(w.TextOf("b.n"), "b two");
}

TEST(LoadAssetsManager, AfterUnloadingEverythingTheManifestIsReadAgain) {
  UpdateFolder w;
  test::WriteManifest(w.folder, {{"a.n", {}}});
  w.Pack("a.n");
  w.Pack("c.n");
  ASSERT_NE(w.loader.GetAssetBundleByName("a.n"), nullptr);

  // The file changes while the loader still holds the earlier manifest; unloading a single pack
  // does not make it read the new one.
  test::WriteManifest(w.folder, {{"a.n", {"c.n"}}});
  w.loader.UnLoadAssetBundle("a.n");
  ASSERT_NE(w.loader.GetAssetBundleByName("a.n"), nullptr);
  EXPECT_FALSE(LoadAssetsManager::bundleDic().contains("c.n")) << "the manifest held still says a.n needs nothing";

  const auto a = w.Cached("a.n");
  // Closes the packs, empties the cache and lets go of the manifest, so the next request learns of
  // c.n.
  w.loader.UnLoadAllBundle();
  EXPECT_FALSE(a->IsOpen());
  EXPECT_TRUE(LoadAssetsManager::bundleDic().empty());
  ASSERT_NE(w.loader.GetAssetBundleByName("a.n"), nullptr);
  EXPECT_TRUE(LoadAssetsManager::bundleDic().contains("c.n")) << "the new manifest names c.n";
}

}  // namespace
