/*
 * Exercises engine::Resources through its loads, its unloads by path, by folder or of everything,
 * a second source placed in front of the built-in folder, and its refusal of paths that climb out.
 * Each test builds a fresh CopiedWorld or TwoSources, so files can be changed on disk without
 * altering the shared fixtures. The usual course is to load once so that the cache is filled,
 * change the files or the sources, then load again and tell from the "name" value which file
 * answered. Several tests also count log lines, because a failure must be reported once and an
 * ordinary miss not at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/EngineFixtures.h"
#include "common/TestFiles.h"
#include "engine/assets/FolderSource.h"

namespace {

// Creates the parent folders first, since tests write into folders that may not exist yet, such as
// Other/ or the front source's Lua/. Existing folders are left alone, so the same call also serves
// to overwrite a file.
void Write(const std::filesystem::path& file, const std::string& content) {
  std::filesystem::create_directories(file.parent_path());
  test::WriteRaw(file, content);
}

// A null document gives "(none)" and a document without a name gives an empty string, so a failed
// load can be told from a nameless template in the test output.
std::string NameIn(const nlohmann::json* doc) { return doc ? doc->value("name", std::string()) : "(none)"; }

// A world on a copy of the fixtures with one more template in a subfolder and one in another folder.
struct CopiedWorld {
  // The order of these members matters: each is initialized from the one before it, the world from
  // the copy's path and the reference from the world's engine. Destruction runs in reverse, so the
  // copy goes last.
  test::FixtureCopy files;
  test::FixtureWorld world{files.path()};
  engine::Resources& resources = world.engine().Get<engine::Resources>();

  // The last segment of each path equals the "name" in its untouched file. The Unload test relies
  // on this to derive the original name, so "Templates/Deep/Part" gives "Part"; a new path must
  // keep to it.
  static inline const std::vector<std::string> kPaths = {"Templates/Body", "Templates/Herd", "Templates/Deep/Part",
                                                         "Other/Spare"};

  CopiedWorld() {
    // The world already exists when these files are written, so the tests depend on templates
    // being looked up at load time.
    Write(files.Resource("Templates/Deep/Part.json"), R"({ "name": "Part" })");
    Write(files.Resource("Other/Spare.json"), R"({ "name": "Spare" })");
  }
  // Gives all the paths the same new name. A later load that shows "Rewritten" must have read the
  // disk, and one that shows the old name must have come from the cache.
  void RewriteAll() {
    for (const auto& path : kPaths) Write(files.Resource(path + ".json"), R"({ "name": "Rewritten" })");
  }
};

struct UnloadCase {
  const char* name;
  std::function<size_t(engine::Resources&)> unload;
  // The paths that must come from disk after the unload. Its size is also the count the unload has
  // to return.
  std::set<std::string> reread;
};

class Unload : public ::testing::TestWithParam<UnloadCase> {};

TEST_P(Unload, DropsExactlyWhatItNamesAndTheNextLoadReadsTheFileAgain) {
  CopiedWorld w;
  // All four must be cached before the rewrite. A path that was not would read the new file anyway
  // and look as if the unload had dropped it.
  for (const auto& path : CopiedWorld::kPaths) ASSERT_NE(w.resources.LoadTemplate(path), nullptr) << path;
  w.RewriteAll();

  EXPECT_EQ(GetParam().unload(w.resources), GetParam().reread.size());

  for (const auto& path : CopiedWorld::kPaths) {
    const std::string original = std::filesystem::path(path).filename().string();
    // In the ASubfolder case only "Templates/Deep/Part" is in the set, so it must give
    // "Rewritten", while the other three still give Body, Herd and Spare from the cache.
    const std::string expected = GetParam().reread.count(path) ? "Rewritten" : original;
    EXPECT_EQ(NameIn(w.resources.LoadTemplate(path).get()), expected) << path;
  }
  // Holds for the cases that match nothing too: unloading what is not loaded returns 0 and is no
  // error.
  EXPECT_EQ(w.world.log().CountAt(engine::LogLevel::Error), 0);
}

// The cases mark the border between a path and a folder. Unload("Templates") drops nothing because
// no template has exactly that path, while UnloadFolder("Templates") takes three, one of them from
// a subfolder. UnloadFolder("Temp") takes none although "Templates/Body" begins with those
// letters, so a folder has to match whole path segments.
INSTANTIATE_TEST_SUITE_P(
    Cases, Unload,
    ::testing::Values(
        UnloadCase{
            "OnePath", [](engine::Resources& r) { return size_t(r.Unload("Templates/Body")); }, {"Templates/Body"}},
        UnloadCase{"APathNotLoaded", [](engine::Resources& r) { return size_t(r.Unload("Templates/Tail")); }, {}},
        UnloadCase{"AFolderNameIsNotAPath", [](engine::Resources& r) { return size_t(r.Unload("Templates")); }, {}},
        UnloadCase{"AFolderWithItsSubfolders",
                   [](engine::Resources& r) { return r.UnloadFolder("Templates"); },
                   {"Templates/Body", "Templates/Herd", "Templates/Deep/Part"}},
        UnloadCase{"AFolderWithASlash",
                   [](engine::Resources& r) { return r.UnloadFolder("Templates/"); },
                   {"Templates/Body", "Templates/Herd", "Templates/Deep/Part"}},
        UnloadCase{"ASubfolder",
                   [](engine::Resources& r) { return r.UnloadFolder("Templates/Deep"); },
                   {"Templates/Deep/Part"}},
        UnloadCase{"AFolderIsNotANamePrefix", [](engine::Resources& r) { return r.UnloadFolder("Temp"); }, {}},
        UnloadCase{"TheRootFolder",
                   [](engine::Resources& r) { return r.UnloadFolder(""); },
                   {"Templates/Body", "Templates/Herd", "Templates/Deep/Part", "Other/Spare"}},
        UnloadCase{"Everything",
                   [](engine::Resources& r) { return r.UnloadAll(); },
                   {"Templates/Body", "Templates/Herd", "Templates/Deep/Part", "Other/Spare"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Resources, AHeldTemplateStaysReadableAfterItsUnloadAndTheNextLoadIsTheNewFile) {
  CopiedWorld w;
  // Keeping this pointer across UnloadAll is what the test is about: the cache gives up its entry,
  // but the document must live as long as someone holds it.
  const auto before = w.resources.LoadTemplate("Templates/Body");
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(w.resources.LoadTemplate("Templates/Body"), before) << "cached until unloaded";

  w.RewriteAll();
  w.resources.UnloadAll();
  const auto after = w.resources.LoadTemplate("Templates/Body");

  EXPECT_EQ(NameIn(before.get()), "Body");
  // The rewritten file has no components, so this 1 can only come from the old document.
  EXPECT_EQ((*before)["components"][0]["count"], 1);
  EXPECT_EQ(NameIn(after.get()), "Rewritten");
}

TEST(Resources, ATemplateReplacedByABrokenFileIsOneErrorAndNothingCached) {
  CopiedWorld w;
  ASSERT_NE(w.resources.LoadTemplate("Templates/Body"), nullptr);
  // The text ends after the colon and cannot be parsed. The Unload that follows is needed, since a
  // cached template would be returned without a look at the file.
  Write(w.files.Resource("Templates/Body.json"), R"({ "name": )");
  w.resources.Unload("Templates/Body");

  EXPECT_EQ(w.resources.LoadTemplate("Templates/Body"), nullptr);
  EXPECT_EQ(w.world.log().Count("Resources/Templates/Body.json: not valid JSON"), 1);

  // No Unload comes between the failed load and this one, so reading "Mended" shows that the
  // failure itself was not cached.
  Write(w.files.Resource("Templates/Body.json"), R"({ "name": "Mended" })");
  EXPECT_EQ(NameIn(w.resources.LoadTemplate("Templates/Body").get()), "Mended");
}

// A second folder put in front stands in for a resource pack.
struct TwoSources : CopiedWorld {
  test::TempDir front;
  TwoSources() {
    // The files are laid out to tell the rules apart: Hello is in both sources, Only just in the
    // built-in one, and Lua/ is in both but with different scripts.
    Write(files.Resource("Texts/Hello.txt"), "built-in hello");
    Write(files.Resource("Texts/Only.txt"), "built-in only");
    Write(files.Resource("Lua/a.lua"), "built-in a");
    Write(files.Resource("Lua/b.lua"), "built-in b");
    Write(front.path() / "Texts/Hello.txt", "front hello");
    Write(front.path() / "Lua/c.lua", "front c");
    Write(front.path() / "Templates/Body.json", R"({ "name": "FrontBody" })");
    Write(front.path() / "Templates/Broken.json", R"({ "name": )");
  }
  // Not part of the constructor, so that a test can load from the built-in folder first and then
  // see what the new source changes. "Update/" is the prefix that labels and error lines show for
  // it.
  void AddFront() { resources.AddSourceInFront(std::make_unique<engine::FolderSource>(front.path(), "Update/")); }
};

TEST(Resources, ASourceInFrontAnswersFirstAndTheBuiltInFolderAnswersTheRest) {
  TwoSources w;
  ASSERT_EQ(NameIn(w.resources.LoadTemplate("Templates/Body").get()), "Body");
  w.AddFront();

  EXPECT_EQ(w.resources.LoadText("Texts/Hello"), "front hello");
  EXPECT_EQ(w.resources.LoadText("Texts/Only"), "built-in only");
  EXPECT_EQ(w.resources.LoadText("Texts/Nowhere"), std::nullopt);
  EXPECT_EQ(NameIn(w.resources.LoadTemplate("Templates/Body").get()), "FrontBody")
      << "a template cached before the source came is not kept in its way";
  // The label follows the source that answers: front has Body, so it gets Update/, while Herd
  // falls through to Resources/.
  EXPECT_EQ(w.resources.TemplateLabel("Templates/Body"), "Update/Templates/Body.json");
  EXPECT_EQ(NameIn(w.resources.LoadTemplate("Templates/Herd").get()), "Herd");
  EXPECT_EQ(w.resources.TemplateLabel("Templates/Herd"), "Resources/Templates/Herd.json");
  EXPECT_EQ(w.world.log().CountAt(engine::LogLevel::Error), 0);
}

TEST(Resources, ARemovedSourceNoLongerAnswersAndItsTemplatesAreNotKept) {
  TwoSources w;
  auto owned = std::make_unique<engine::FolderSource>(w.front.path(), "Update/");
  // Taken before the move, because ownership passes to the resources and RemoveSource needs a
  // reference to the source that was added.
  const engine::ResourceSource& front = *owned;
  w.resources.AddSourceInFront(std::move(owned));
  ASSERT_EQ(NameIn(w.resources.LoadTemplate("Templates/Body").get()), "FrontBody");

  EXPECT_TRUE(w.resources.RemoveSource(front));
  EXPECT_EQ(NameIn(w.resources.LoadTemplate("Templates/Body").get()), "Body")
      << "the template cached from the removed source is not kept in the way";
  EXPECT_EQ(w.resources.LoadText("Texts/Hello"), "built-in hello");

  // Reads the same folder as the removed source but was never added, so sharing a folder is not
  // enough for RemoveSource to accept it.
  const engine::FolderSource stranger(w.front.path(), "Other/");
  EXPECT_FALSE(w.resources.RemoveSource(stranger));
  EXPECT_EQ(w.resources.LoadText("Texts/Only"), "built-in only") << "the built-in folder always stays";
}

TEST(Resources, AFolderListingComesWholeFromTheFirstSourceThatHasTheFolder) {
  TwoSources w;
  std::vector<std::string> names;
  for (const auto& asset : w.resources.LoadAllTexts("Lua")) names.push_back(asset.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));

  w.AddFront();
  const auto scripts = w.resources.LoadAllTexts("Lua");
  // Listings are not merged. Front has a Lua/ folder, so its single c hides a and b, whereas a
  // single text falls back file by file.
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].name, "c");
  EXPECT_EQ(scripts[0].text, "front c");
  EXPECT_EQ(w.resources.LoadAllTexts("Texts").size(), 1u) << "front has Texts/ with one file";
  EXPECT_TRUE(w.resources.LoadAllTexts("Nowhere").empty());
}

TEST(Resources, AnErrorInATemplateOfTheFrontSourceNamesThatSource) {
  TwoSources w;
  w.AddFront();
  EXPECT_EQ(w.resources.LoadTemplate("Templates/Broken"), nullptr);
  EXPECT_EQ(w.resources.LoadTemplate("Templates/Absent"), nullptr);
  // Unlike LoadTemplate, this returns null for a missing file without logging, which is why the
  // three failed loads add up to two errors.
  EXPECT_EQ(w.resources.LoadTemplateIfPresent("Templates/AlsoAbsent"), nullptr);
  EXPECT_EQ(w.world.log().Count("Update/Templates/Broken.json: not valid JSON"), 1);
  EXPECT_EQ(w.world.log().Count("Resources/Templates/Absent.json: missing"), 1);
  EXPECT_EQ(w.world.log().CountAt(engine::LogLevel::Error), 2);
}

TEST(Resources, PathsThatClimbOutOfTheResourcesAreRefused) {
  CopiedWorld w;
  // Lies where "../Outside" would lead, so for the template load a null result means the path was
  // refused, not that the file was missing.
  Write(w.files.path() / "Outside.json", R"({ "name": "Outside" })");
  EXPECT_EQ(w.resources.LoadTemplate("../Outside"), nullptr);
  EXPECT_EQ(w.resources.LoadText("../Outside"), std::nullopt);
  EXPECT_TRUE(w.resources.LoadAllTexts("..").empty());
  EXPECT_EQ(w.world.log().Count("not a path inside the resources folder"), 1);
}

}  // namespace
