/*
 * Checks how the resource loader finds tables, scripts and panel templates, and how long the
 * loader itself lives. Each test builds a LoaderWorld, which writes a small assets folder and
 * starts a test world on it, then works on the singleton from ResourceMgr::Instance(). The
 * loader's curLoadResType decides whether a request goes to the built-in resources or to the
 * packs. Results are judged by the returned values together with the captured log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "boot/ResourceMgr.h"
#include "common/TestWorld.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/io/AtomicFile.h"

namespace {

// Built-in resources with one table, two scripts (and one non-text file) and one panel template.
class LoaderWorld {
 public:
  LoaderWorld() {
    const std::filesystem::path resources = assets_.path() / "Resources";
    Write(resources / "Data/CSV/Probe.csv", "id,Name\n1,Alpha\n");
    Write(resources / "Lua/b_second.lua", "return 2");
    Write(resources / "Lua/a_first.txt", "return 1");
    Write(resources / "Lua/picture.png", "not a script");
    Write(resources / "UI/Panel/TestPanel.json", R"({"name": "Root", "children": [{"name": "Content"}]})");
    Write(assets_.path() / "Scenes/Next.json", R"({"name": "Next", "objects": []})");
    // The world starts once the files are in place, so the loader finds them from its first
    // request.
    world_ = std::make_unique<test::TestWorld>(test::TestWorldOptions{.assetsDir = assets_.path()});
  }
  test::TestWorld& world() { return *world_; }

 private:
  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // A failed assertion here leaves Write but not the constructor, which goes on to the next
    // file.
    ASSERT_TRUE(engine::WriteFileAtomically(file, text));
  }
  // Declared before world_, so it is destroyed after it and the folder outlives the world that
  // reads it.
  test::TempDir assets_;
  std::unique_ptr<test::TestWorld> world_;
};

TEST(ResourceMgr, LoadsTablesAndScriptsFromTheBuiltInResources) {
  LoaderWorld w;
  ResourceMgr& loader = *ResourceMgr::Instance();
  ASSERT_EQ(loader.curLoadResType, LoadResType::Resources);

  const auto table = loader.LoadCSV("Data/CSV/Probe");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->name, "Probe");
  EXPECT_EQ(table->text, "id,Name\n1,Alpha\n");
  EXPECT_FALSE(loader.LoadCSV("Data/CSV/Absent").has_value());
  // The path leads back to the same file, yet a name that climbs out with ".." is refused.
  EXPECT_FALSE(loader.LoadCSV("../Resources/Data/CSV/Probe").has_value());
  EXPECT_TRUE(w.world().log().Lines().empty()) << "a missing table text is not logged here";

  // The texts come in file name order, not in the order written: a_first before b_second. A .txt
  // file counts as a script, the .png does not.
  EXPECT_EQ(loader.LoadAllLuaSctipt(), (std::vector<std::string>{"return 1", "return 2"}));
  const auto lines = w.world().log().Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Hot Fix a_first");
  EXPECT_EQ(lines[1].text, "Hot Fix b_second");
}

TEST(ResourceMgr, PanelsAreNewNamedInstancesOfTheirTemplates) {
  LoaderWorld w;
  ResourceMgr& loader = *ResourceMgr::Instance();
  engine::GameObject* first = loader.LoadUIPanel("TestPanel");
  engine::GameObject* second = loader.LoadUIPanel("TestPanel");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->name, "TestPanel");
  EXPECT_EQ(first->transform().Children().size(), 1u);

  engine::GameObject* renamed = loader.ResourcesLoadPrefab("UI/Panel/TestPanel", "Other");
  ASSERT_NE(renamed, nullptr);
  EXPECT_EQ(renamed->name, "Other");

  EXPECT_EQ(loader.LoadUIPanel("Absent"), nullptr);
  const auto lines = w.world().log().Lines();
  // A single line in the log also shows that the three loads that succeeded logged nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[0].text, "UI/Panel/Absent load fail");
}

TEST(ResourceMgr, InitKeepsTheLoaderAcrossSceneLoads) {
  LoaderWorld w;
  ResourceMgr* loader = ResourceMgr::Instance();
  loader->Init();
  loader->Init();
  // A new loader starts on Resources, so this other mode tells the kept loader from a fresh one.
  loader->curLoadResType = LoadResType::AssetBundle;
  ASSERT_TRUE(w.world().engine().Get<::engine::SceneManager>().LoadScene("Next").Loaded());
  w.world().Step();
  EXPECT_EQ(ResourceMgr::Instance(), loader);
  EXPECT_EQ(loader->curLoadResType, LoadResType::AssetBundle) << "the chosen mode stays";
  EXPECT_EQ(loader->gameObject().name, "(Singleton)ResourceMgr");
}

TEST(ResourceMgr, WithoutInitTheLoaderGoesWithTheScene) {
  LoaderWorld w;
  ResourceMgr* loader = ResourceMgr::Instance();
  loader->curLoadResType = LoadResType::AssetBundle;
  ASSERT_TRUE(w.world().engine().Get<::engine::SceneManager>().LoadScene("Next").Loaded());
  w.world().Step();
  // The mode is compared instead of the pointer, because a new loader could be given the address
  // of the destroyed one.
  EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::Resources);
}

TEST(ResourceMgr, AnyModeButResourcesAsksThePacks) {
  for (LoadResType mode : {LoadResType::AssetBundle, LoadResType::None}) {
    SCOPED_TRACE(static_cast<int>(mode));
    // A world for each mode starts with an empty log, so the counts of 1 below hold in both
    // rounds.
    LoaderWorld w;
    ResourceMgr& loader = *ResourceMgr::Instance();
    loader.curLoadResType = mode;
    EXPECT_FALSE(loader.LoadCSV("Data/CSV/Probe").has_value());
    // The pack name comes from the folder, not the file: Data/CSV/Probe is looked for in
    // resources.data.csv.n, in lower case with dots for slashes.
    EXPECT_EQ(w.world().log().Count("resources.data.csv.n load fail"), 1);
    EXPECT_EQ(loader.LoadUIPanel("TestPanel"), nullptr);
    EXPECT_EQ(w.world().log().Count("resources.ui.panel.n load fail"), 1);
    EXPECT_TRUE(loader.LoadAllLuaSctipt().empty());
  }
}

}  // namespace
