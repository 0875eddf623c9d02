/*
 * Checks where assets come from once packs lie in the update folder: from a pack, from the
 * built-in resources or from neither. Both ways in are covered, the game's ResourceMgr and the
 * engine's own Resources, which must agree on the source. A pack is named after the folder it
 * replaces, so Data/CSV becomes resources.data.csv.n. Tests put the packs on disk first and then
 * assign curLoadResType, which is more than a flag: it closes packs opened earlier and puts the
 * packs in front of the engine's resources or takes them away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BundleHotFix/AssetBundleFilePath.h"
#include "BundleHotFix/LoadAssetsManager.h"
#include "boot/ResourceMgr.h"
#include "common/DeflatedPack.h"
#include "common/DinopackRelease.h"
#include "common/PackFiles.h"
#include "common/TestWorld.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace {

namespace fs = std::filesystem;

// The two panels differ in their children as well as in their names, because LoadUIPanel gives the
// instance the panel's name; only the children then tell which source was used.
const std::string kBuiltInPanel = R"({"name": "BuiltIn", "children": [{"name": "Only"}]})";
const std::string kPackedPanel = R"({"name": "Packed", "children": [{"name": "A"}, {"name": "B"}]})";

// Built-in resources with a table, a panel and a script, and an update folder whose packs change them.
class PackWorld {
 public:
  // Each built-in file has a purpose: Probe and TestPanel also exist in the packs with other
  // content, Only.json exists in none, z_builtin marks a script list that came from the built-in
  // folder, and Next is a scene to switch to.
  PackWorld() {
    Put(assets_.path() / "Resources/Data/CSV/Probe.csv", "id,Name\n1,BuiltIn\n");
    Put(assets_.path() / "Resources/Data/JSON/Only.json", "{\"built\": true}");
    Put(assets_.path() / "Resources/UI/Panel/TestPanel.json", kBuiltInPanel);
    Put(assets_.path() / "Resources/Lua/z_builtin.lua", "return 'built-in'");
    Put(assets_.path() / "Scenes/Next.json", R"({"name": "Next", "objects": []})");
    world_ = std::make_unique<test::TestWorld>(test::TestWorldOptions{.assetsDir = assets_.path()});
    folder_ = BundleHotFix::AssetBundleFilePath::ServerExtensionDataPath();
  }
  test::TestWorld& world() { return *world_; }
  engine::Resources& resources() { return world_->engine().Get<engine::Resources>(); }
  const fs::path& folder() const { return folder_; }
  const fs::path& assets() const { return assets_.path(); }

  // Writes the manifest and the three packs it lists. The script entries are deliberately out of
  // order, with one .txt and one in a deeper folder, since the tests check both the sorting and
  // which entries count as scripts.
  void WriteGamePacks(const std::string& panel = kPackedPanel) {
    test::WriteManifest(folder_, {{"resources.data.csv.n", {}}, {"resources.ui.panel.n", {}}, {"resources.lua.n", {}}});
    test::WritePack(folder_, "resources.data.csv.n", {{"Data/CSV/Probe.csv", "id,Name\n1,Packed\n"}});
    WritePanelPack(panel);
    test::WritePack(
        folder_, "resources.lua.n",
        {{"Lua/b_second.lua", "return 'b'"}, {"Lua/a_first.txt", "return 'a'"}, {"Lua/Deep/c.lua", "return 'c'"}});
  }
  // Kept apart so that a test can replace this one file, as an update would, while the manifest
  // and the other packs stay as they are.
  void WritePanelPack(const std::string& panel) {
    test::WritePack(folder_, "resources.ui.panel.n", {{"UI/Panel/TestPanel.json", panel}});
  }
  // Creates the parent folders first, because most paths here are nested in folders that do not
  // exist yet.
  static void Put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    test::WriteRaw(file, text);
  }

 private:
  // Declared before world_, so it is destroyed after it and the world never outlives its asset
  // folder.
  test::TempDir assets_;
  std::unique_ptr<test::TestWorld> world_;
  fs::path folder_;
};

// A null object gives an empty list, so a failed load shows up as a mismatch in the comparison
// instead of a crash.
std::vector<std::string> ChildNames(const engine::GameObject* object) {
  std::vector<std::string> names;
  if (!object) return names;
  for (const engine::Transform* child : object->transform().Children()) names.push_back(child->gameObject().name);
  return names;
}

std::string RootName(const std::shared_ptr<const nlohmann::json>& doc) {
  return doc ? doc->value("name", "") : "<none>";
}

// Covers the loader's three kinds of asset in pack mode. Paths are given without extension, and
// the table's name is the last part of its path.
TEST(ResourceMgrPacks, TablesPanelsAndScriptsComeFromThePacks) {
  PackWorld w;
  w.WriteGamePacks();
  ResourceMgr& loader = *ResourceMgr::Instance();
  loader.curLoadResType = LoadResType::AssetBundle;
  EXPECT_EQ(loader.curLoadResType, LoadResType::AssetBundle);

  const auto table = loader.LoadCSV("Data/CSV/Probe");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->name, "Probe");
  EXPECT_EQ(table->text, "id,Name\n1,Packed\n");

  engine::GameObject* panel = loader.LoadUIPanel("TestPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name, "TestPanel");
  EXPECT_EQ(ChildNames(panel), (std::vector<std::string>{"A", "B"}));

  w.world().log().Clear();
  // Paths are ordered by their bytes: "Lua/Deep/c.lua" comes first because a capital D sorts
  // before a small a. The loader takes deeper folders and the .txt as well.
  EXPECT_EQ(loader.LoadAllLuaSctipt(), (std::vector<std::string>{"return 'c'", "return 'a'", "return 'b'"}))
      << "every text of the pack, in the order of its paths";
  const auto lines = w.world().log().Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "Hot Fix c");
  EXPECT_EQ(lines[1].text, "Hot Fix a_first");
  EXPECT_EQ(lines[2].text, "Hot Fix b_second");
}

// A zip bomb inside a pack the update installed (its hash checked out): the script pack's load fails
// with one line, the game's other loads go on, and nothing runs out of memory.
TEST(ResourceMgrPacks, AScriptPackHoldingAZipBombFailsItsLoadWithOneLineAndTheRestLoads) {
  // 65 MiB of zeros, one MiB over the limit, which deflate to a small pack.
  const std::string bomb(size_t{65} << 20, '\0');  // past the 64 MiB an entry may unpack to
  const struct {
    const char* what;
    // The size the pack's directory states for the entry. With 100 claimed, the stated size looks
    // harmless, so the limit has to hold for what is really unpacked.
    std::optional<uint32_t> claimed;
  } cases[] = {{"its directory tells the size", std::nullopt}, {"its directory claims 100 bytes", 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PackWorld w;
    w.WriteGamePacks();
    // Replaces only the script pack; the manifest written before still lists it, and the table
    // pack stays whole.
    test::WriteRaw(w.folder() / "resources.lua.n",
                   test::DeflatedPack({{"Lua/a_bomb.lua", bomb, c.claimed}, {"Lua/b_fine.lua", "return 'b'"}}));
    ResourceMgr& loader = *ResourceMgr::Instance();
    loader.curLoadResType = LoadResType::AssetBundle;
    w.world().log().Clear();
    const std::vector<std::string> scripts = loader.LoadAllLuaSctipt();
    // Whether the good script beside the bomb is still delivered is left open: the list may be
    // empty or hold "return 'b'", but never the bomb's text.
    EXPECT_LE(scripts.size(), 1u);
    for (const std::string& script : scripts) EXPECT_EQ(script, "return 'b'");
    // One line for the whole load, not one for each entry or attempt.
    EXPECT_EQ(w.world().log().CountAt(engine::LogLevel::Error), 1);
    EXPECT_TRUE(w.world().log().Contains("resources.lua.n"));
    const auto table = loader.LoadCSV("Data/CSV/Probe");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->text, "id,Name\n1,Packed\n");
  }
}

// The engine looks in the packs first and goes on to the built-in file when no pack holds the
// asset; with neither, LoadText gives nullopt. Falling back is normal, so no error may be logged.
TEST(ResourceMgrPacks, TheEnginesOwnLoadsTakeThePacksFirstAndTheBuiltInResourcesForTheRest) {
  PackWorld w;
  w.WriteGamePacks();
  // None also puts the packs in front, as the loads below show.
  ResourceMgr::Instance()->curLoadResType = LoadResType::None;

  EXPECT_EQ(w.resources().LoadText("Data/CSV/Probe"), "id,Name\n1,Packed\n");
  EXPECT_EQ(RootName(w.resources().LoadTemplate("UI/Panel/TestPanel")), "Packed");
  // The label gives the pack and the entry inside it, so a message about a template can say which
  // file it came from.
  EXPECT_EQ(w.resources().TemplateLabel("UI/Panel/TestPanel"), "resources.ui.panel.n/UI/Panel/TestPanel.json");
  std::vector<std::string> scripts;
  // Unlike LoadAllLuaSctipt, this lists only the folder itself, so Lua/Deep/c.lua is missing from
  // the result.
  for (const auto& script : w.resources().LoadAllTexts("Lua")) scripts.push_back(script.name);
  EXPECT_EQ(scripts, (std::vector<std::string>{"a_first", "b_second"})) << "the folder itself, from the pack";
  EXPECT_EQ(w.resources().LoadText("Data/JSON/Only"), "{\"built\": true}") << "no pack holds it";
  EXPECT_EQ(w.resources().LoadText("Data/CSV/Absent"), std::nullopt);
  EXPECT_EQ(ResourceMgr::Instance()->ResourcesLoadPrefab("UI/Panel/TestPanel", "Named")->name, "Named");
  EXPECT_EQ(w.world().log().CountAt(engine::LogLevel::Error), 0);
}

// Which pack lists the folder "Lua" for the engine: its own pack even when empty, a pack above only
// when it has files there, else the built-in folder.
TEST(ResourceMgrPacks, AFolderListingComesFromItsOwnPackOrAPackAboveThatHoldsIt) {
  // The result shows who answered: "z_builtin" means the built-in folder, an empty list means a
  // pack answered with nothing. In the second case the folder's own pack holds only a deeper
  // script, and still the built-in folder is not asked.
  const struct {
    const char* what;
    std::map<std::string, test::PackEntries> packs;
    std::vector<std::string> names;
  } cases[] = {
      {"own pack without scripts", {{"resources.lua.n", {{"Other/x.txt", "x"}}}}, {}},
      {"own pack, scripts deeper only", {{"resources.lua.n", {{"Lua/Deep/c.lua", "c"}}}}, {}},
      {"pack above with scripts", {{"resources.n", {{"Lua/top.lua", "t"}, {"Other/y.txt", "y"}}}}, {"top"}},
      {"pack above without scripts", {{"resources.n", {{"Other/y.txt", "y"}}}}, {"z_builtin"}},
      {"own pack before the one above",
       {{"resources.lua.n", {{"Lua/own.lua", "o"}}}, {"resources.n", {{"Lua/top.lua", "t"}}}},
       {"own"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PackWorld w;
    std::map<std::string, std::vector<std::string>> manifest;
    for (const auto& [name, entries] : c.packs) {
      test::WritePack(w.folder(), name, entries);
      // The manifest lists exactly the packs of this case, each with an empty list.
      manifest[name] = {};
    }
    test::WriteManifest(w.folder(), manifest);
    ResourceMgr::Instance()->curLoadResType = LoadResType::AssetBundle;
    std::vector<std::string> names;
    for (const auto& script : w.resources().LoadAllTexts("Lua")) names.push_back(script.name);
    EXPECT_EQ(names, c.names);
  }
}

// A pack that holds the asset but cannot deliver it is not the same as a pack without it: the load
// ends in null and an error, and the built-in panel does not step in unnoticed.
TEST(ResourceMgrPacks, ADamagedTemplateInAPackIsAnErrorNamingThePackAndNotTheBuiltInOne) {
  PackWorld w;
  w.WriteGamePacks();
  const fs::path pack = w.folder() / "resources.ui.panel.n";
  std::string bytes = test::ReadRaw(pack);
  const size_t at = bytes.find("Packed");
  ASSERT_NE(at, std::string::npos) << "entries are stored as they are";
  // "Packed" becomes "Qacked", which is still valid JSON of the same length, so parsing alone
  // would not notice; the pack's own check of the entry must.
  bytes[at] = 'Q';
  test::WriteRaw(pack, bytes);
  ResourceMgr::Instance()->curLoadResType = LoadResType::AssetBundle;

  EXPECT_EQ(w.resources().LoadTemplate("UI/Panel/TestPanel"), nullptr);
  EXPECT_EQ(w.world().log().Count("resources.ui.panel.n/UI/Panel/TestPanel.json: not read (UI/Panel/TestPanel.json is "
                                  "damaged in the pack resources.ui.panel.n)"),
            1);
}

// The manifest promises three packs, but only the panel pack is written. An absent file and an
// absent asset inside a present pack are reported alike, with the pack's name and "load fail".
TEST(ResourceMgrPacks, AMissingPackOrAssetIsOnePackLoadFailEachTimeAndTheFileIsTriedOnce) {
  PackWorld w;
  test::WriteManifest(w.folder(),
                      {{"resources.data.csv.n", {}}, {"resources.ui.panel.n", {}}, {"resources.lua.n", {}}});
  w.WritePanelPack(kPackedPanel);
  ResourceMgr& loader = *ResourceMgr::Instance();
  loader.curLoadResType = LoadResType::AssetBundle;

  EXPECT_EQ(loader.LoadCSV("Data/CSV/Probe"), std::nullopt);
  // Repeated on purpose: each request reports its failure, giving two lines, while opening the
  // file is tried only the first time, giving one "not opened".
  EXPECT_EQ(loader.LoadCSV("Data/CSV/Probe"), std::nullopt);
  EXPECT_EQ(loader.LoadUIPanel("Absent"), nullptr);
  EXPECT_TRUE(loader.LoadAllLuaSctipt().empty());
  EXPECT_EQ(w.world().log().Count("resources.data.csv.n load fail"), 2);
  EXPECT_EQ(w.world().log().Count("resources.ui.panel.n load fail"), 1);
  // With no script pack, no script is announced, not even the built-in one.
  EXPECT_EQ(w.world().log().Count("Hot Fix"), 0);
  EXPECT_EQ(w.world().log().Count((w.folder() / "resources.data.csv.n").string() + " not opened"), 1);
  for (const auto& line : w.world().log().Lines()) {
    if (line.text.ends_with(" load fail")) {
      EXPECT_EQ(line.level, engine::LogLevel::Error) << line.text;
    }
  }
}

// Plays an update that swaps a pack's file while the old one is open and the built-in template has
// been read. Neither may survive the switch.
TEST(ResourceMgrPacks, SwitchingDropsWhatWasReadBeforeSoTheNextInstanceIsTheSwappedInTemplate) {
  PackWorld w;
  // The stale panel has no children, so an instance made from it would give an empty list, unlike
  // both the built-in and the new panel.
  w.WriteGamePacks(R"({"name": "Stale"})");
  ResourceMgr& loader = *ResourceMgr::Instance();
  // Before any switch the loader uses the built-in resources, although packs already lie in the
  // folder. This load also leaves the built-in template cached.
  EXPECT_EQ(ChildNames(loader.LoadUIPanel("TestPanel")), (std::vector<std::string>{"Only"}));
  const auto stale = BundleHotFix::LoadAssetsManager::Instance()->GetAssetBundleByName("resources.ui.panel.n");
  ASSERT_NE(stale, nullptr) << "a pack opened before the update swapped its file";

  w.WritePanelPack(kPackedPanel);
  // The file is replaced before this assignment; the switch closes the old pack, and the next load
  // opens the new file.
  loader.curLoadResType = LoadResType::AssetBundle;
  EXPECT_FALSE(stale->IsOpen());
  EXPECT_EQ(ChildNames(loader.LoadUIPanel("TestPanel")), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(ChildNames(loader.ResourcesLoadPrefab("UI/Panel/TestPanel", "TestPanel")),
            (std::vector<std::string>{"A", "B"}))
      << "the built-in template cached before does not stand in the way";

  // The switch works in both directions: back in Resources mode, the engine's own loads must no
  // longer see the packs either.
  loader.curLoadResType = LoadResType::Resources;
  EXPECT_EQ(ChildNames(loader.LoadUIPanel("TestPanel")), (std::vector<std::string>{"Only"}));
  EXPECT_EQ(RootName(w.resources().LoadTemplate("UI/Panel/TestPanel")), "BuiltIn")
      << "the packs left the engine's resources";
}

// The loader goes away with its scene, and the packs it put in front of the engine's resources
// must go with it. Otherwise the next scene would still read packed texts while a new loader
// believes it is in Resources mode.
TEST(ResourceMgrPacks, ALoaderThatGoesTakesItsPacksOutOfTheEnginesResources) {
  PackWorld w;
  w.WriteGamePacks();
  ResourceMgr::Instance()->curLoadResType = LoadResType::AssetBundle;
  // Shows that the packs were in place before the scene change; without this, the built-in text
  // below would prove nothing.
  ASSERT_EQ(w.resources().LoadText("Data/CSV/Probe"), "id,Name\n1,Packed\n");
  ASSERT_TRUE(w.world().engine().Get<engine::SceneManager>().LoadScene("Next").Loaded());
  w.world().Step();
  EXPECT_EQ(w.resources().LoadText("Data/CSV/Probe"), "id,Name\n1,BuiltIn\n");
  // Instance() no longer returns the loader set to AssetBundle but one in its starting mode.
  EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::Resources);
}

// The packs come from the pack tool here, not from the test's own writer, so this ties the tool's
// names and format to what the loader expects.
TEST(ResourceMgrPacks, AReleaseOfThePackToolIsWhatPackModeLoads) {
  PackWorld w;
  // A folder of its own, apart from the built-in Resources, so that released and built-in content
  // differ and cannot be confused.
  const fs::path release = w.assets() / "Next/Resources";
  PackWorld::Put(release / "Data/CSV/Probe.csv", "id,Name\n1,Released\n");
  PackWorld::Put(release / "UI/Panel/TestPanel.json", kPackedPanel);
  PackWorld::Put(release / "Lua/only_packed.lua", "return 'packed'");
  test::InstallDinopackRelease(release, w.folder());

  ResourceMgr& loader = *ResourceMgr::Instance();
  loader.curLoadResType = LoadResType::AssetBundle;
  EXPECT_EQ(loader.LoadCSV("Data/CSV/Probe")->text, "id,Name\n1,Released\n");
  EXPECT_EQ(ChildNames(loader.LoadUIPanel("TestPanel")), (std::vector<std::string>{"A", "B"}));
  // Only the released script is returned; the built-in z_builtin is not mixed in.
  EXPECT_EQ(loader.LoadAllLuaSctipt(), std::vector<std::string>{"return 'packed'"});
  EXPECT_EQ(w.resources().LoadText("Lua/only_packed"), "return 'packed'");
  EXPECT_EQ(w.world().log().CountAt(engine::LogLevel::Error), 0);
}

// Works on the game's real assets instead of PackWorld's small set: whatever the built-in mode
// gives, the same files released as packs must give too.
TEST(ResourceMgrPacks, TheShippedResourcesReleasedAsPacksGiveTheSameTablesPanelsAndScripts) {
  test::TestWorld world;
  test::InstallDinopackRelease(test::GameAssetsDir() / "Resources",
                               BundleHotFix::AssetBundleFilePath::ServerExtensionDataPath());
  ResourceMgr& loader = *ResourceMgr::Instance();
  // The expected values are read before the switch, while the loader still uses the built-in
  // resources.
  const std::string builtInTable = loader.LoadCSV("Data/CSV/ModelData").value_or(engine::TextAsset{}).text;
  const std::vector<std::string> builtInScripts = loader.LoadAllLuaSctipt();
  // A missing table turns into an empty text above, and two empty texts would compare equal, so
  // the expected value has to hold something.
  ASSERT_FALSE(builtInTable.empty());

  loader.curLoadResType = LoadResType::AssetBundle;
  // Drops the lines of the built-in loads, so the two counts at the end cover pack mode alone.
  world.log().Clear();
  EXPECT_EQ(loader.LoadCSV("Data/CSV/ModelData").value_or(engine::TextAsset{}).text, builtInTable);
  EXPECT_EQ(loader.LoadAllLuaSctipt(), builtInScripts);
  for (const char* panel : {"MainPanel", "GamePanel", "GameEndPanel", "DeadPanel", "SettingPanel"}) {
    engine::GameObject* instance = loader.LoadUIPanel(panel);
    ASSERT_NE(instance, nullptr) << panel;
    EXPECT_EQ(instance->name, panel);
  }
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Error), 0);
  // Warnings count here as well: the shipped assets must load from packs without a complaint.
  EXPECT_EQ(world.log().CountAt(engine::LogLevel::Warning), 0);
}

}  // namespace
