/*
 * Checks the pack writer, the pack reader and the manifest that lists the packs' dependencies.
 * BuildSample makes a small pack in memory and PackFile puts bytes on disk for ResourcePack::Open;
 * packs with an odd or untrue directory come from DeflatedPack instead. The log matters as much as
 * the result: bad data gives an empty result and one error line, while asking a good pack for an
 * asset it does not have stays silent. That is why many tests start a new LogCapture right before
 * the step they examine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/DeflatedPack.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "engine/assets/PackManifest.h"
#include "engine/assets/ResourcePack.h"
#include "engine/assets/ResourcePackWriter.h"
#include "engine/log/Log.h"

namespace {

// The length is given because the text holds zero bytes; without it the string would end at the
// first of them.
const std::string kBinary("\x00\x01\xff\x00png", 7);

// The assets are added out of name order, so the sorted list the tests expect has to come from the
// pack code. Two of them differ only in their extension, and the csv text has a bare \r, which
// must come back unchanged.
std::string BuildSample() {
  engine::ResourcePackWriter writer;
  EXPECT_TRUE(writer.Add("Lua/b_second.lua", "return 2"));
  EXPECT_TRUE(writer.Add("Data/CSV/ModelData.json", "{}"));
  EXPECT_TRUE(writer.Add("Data/CSV/ModelData.csv", "id,Name\r1,Trex"));
  EXPECT_TRUE(writer.Add("Lua/a_first.txt", "return 1"));
  EXPECT_TRUE(writer.Add("Lua/picture.png", kBinary));
  EXPECT_TRUE(writer.Add("Prefab/Cube.prefab", "{\"name\": \"Cube\"}"));
  std::optional<std::string> bytes = writer.Build();
  EXPECT_TRUE(bytes);
  // A failed build yields no bytes, and the test that uses them then fails when it opens the pack.
  return bytes.value_or("");
}

// A pack file in a folder of its own. dir must stay declared before path, which is made from it.
// The file goes with the object, so the object has to stay in scope while the pack is in use.
struct PackFile {
  test::TempDir dir;
  std::filesystem::path path = dir.path() / "resources.sample.n";
  explicit PackFile(const std::string& bytes) { test::WriteRaw(path, bytes); }
};

TEST(ResourcePack, ListsItsAssetsInNameOrderAndFindsThemByEveryForm) {
  PackFile file(BuildSample());
  auto pack = engine::ResourcePack::Open(file.path);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->AssetNames(),
            (std::vector<std::string>{"Data/CSV/ModelData.csv", "Data/CSV/ModelData.json", "Lua/a_first.txt",
                                      "Lua/b_second.lua", "Lua/picture.png", "Prefab/Cube.prefab"}));
  // An asset is found by its full path or its bare file name, each with or without the extension.
  // A folder name or the tail of a path, such as "CSV/ModelData", finds nothing.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Data/CSV/ModelData.json", "Data/CSV/ModelData.json"},  // exact path beats the extension-less form
      {"Data/CSV/ModelData", "Data/CSV/ModelData.csv"},        // first in name order
      {"ModelData.json", "Data/CSV/ModelData.json"},
      {"ModelData", "Data/CSV/ModelData.csv"},
      {"Cube.prefab", "Prefab/Cube.prefab"},
      {"Cube", "Prefab/Cube.prefab"},
      {"Lua", std::nullopt},
      {"CSV/ModelData", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(pack->Find(name), expected) << name;

  engine::ResourcePackWriter dotted;
  dotted.Add("Data/.keep", "");
  PackFile dottedFile(dotted.Build().value_or(""));
  auto dottedPack = engine::ResourcePack::Open(dottedFile.path);
  ASSERT_TRUE(dottedPack);
  // Were ".keep" taken for an extension, the form without it would be "Data/" and the lookup after
  // this one would succeed.
  EXPECT_EQ(dottedPack->Find(".keep"), "Data/.keep") << "a leading dot starts the name, not an extension";
  EXPECT_FALSE(dottedPack->Find("Data/"));
}

TEST(ResourcePack, LoadsBytesTextsAndWholeFolders) {
  PackFile file(BuildSample());
  // Starts before the pack is opened, so the check for silence further down covers the opening as
  // well.
  engine::LogCapture log;
  auto pack = engine::ResourcePack::Open(file.path);
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->LoadBytes("picture"), kBinary);
  const std::optional<engine::TextAsset> table = pack->LoadText("ModelData");
  ASSERT_TRUE(table);
  // The name of a text asset has neither folder nor extension.
  EXPECT_EQ(table->name, "ModelData");
  EXPECT_EQ(table->text, "id,Name\r1,Trex");

  EXPECT_FALSE(pack->LoadText("picture")) << "an image is not a text asset";
  EXPECT_FALSE(pack->LoadText("Cube.prefab")) << "a template is not a text asset";
  EXPECT_TRUE(pack->LoadBytes("Cube.prefab"));
  EXPECT_FALSE(pack->LoadBytes("Missing"));

  const std::vector<engine::TextAsset> scripts = pack->LoadAllTexts("Lua");
  // The folder holds three assets; the picture is left out and the two scripts come in name order.
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].name, "a_first");
  EXPECT_EQ(scripts[0].text, "return 1");
  EXPECT_EQ(scripts[1].name, "b_second");
  // Without a folder the whole pack is searched: six assets less the picture and the template.
  EXPECT_EQ(pack->LoadAllTexts().size(), 4u) << "two tables and two scripts";
  EXPECT_TRUE(pack->LoadAllTexts("Lu").empty()) << "a folder is matched whole";
  EXPECT_EQ(log.Lines().size(), 0u) << "absent and wrong-kind assets are silent";

  pack->Close();
  // A closed pack can still be asked, and it answers as if it held nothing.
  EXPECT_FALSE(pack->IsOpen());
  EXPECT_FALSE(pack->LoadBytes("ModelData"));
  EXPECT_TRUE(pack->LoadAllTexts().empty());
}

TEST(ResourcePackWriter, TheSameAssetsGiveTheSameBytesWhateverTheOrderOrTimeZone) {
  const std::string first = BuildSample();
  const char* before = std::getenv("TZ");
  // The text is copied because setenv may invalidate what getenv returned. From here on before
  // only tells whether the variable was set at all.
  const std::string saved = before ? before : "";
  // This zone is 14 hours ahead of UTC. Zip entries carry a local date and time, so a stamp
  // converted from a clock would differ between the two builds.
  setenv("TZ", "Pacific/Kiritimati", 1);
  // Makes the C library take up the changed variable.
  tzset();
  engine::ResourcePackWriter reversed;
  reversed.Add("Prefab/Cube.prefab", "{\"name\": \"Cube\"}");
  reversed.Add("Lua/picture.png", kBinary);
  reversed.Add("Lua/a_first.txt", "return 1");
  reversed.Add("Data/CSV/ModelData.csv", "id,Name\r1,Trex");
  reversed.Add("Data/CSV/ModelData.json", "{}");
  // The same path is added twice: the later content replaces the earlier, and no trace of "stale"
  // may remain in the bytes.
  reversed.Add("Lua/b_second.lua", "stale");
  reversed.Add("Lua/b_second.lua", "return 2");
  const std::optional<std::string> second = reversed.Build();
  // The zone is put back before the first ASSERT, since a failing one leaves the test at once and
  // later tests would run in the wrong zone.
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  ASSERT_TRUE(second);
  EXPECT_EQ(first, *second);

  engine::ResourcePackWriter changed;
  changed.Add("Lua/a_first.txt", "return 3");
  engine::ResourcePackWriter original;
  original.Add("Lua/a_first.txt", "return 1");
  // The counterpart of the check above: different content must give different bytes.
  EXPECT_NE(changed.Build(), original.Build());
}

TEST(ResourcePackWriter, RefusesPathsThatAreNotAssetPaths) {
  // An asset path is relative, uses forward slashes and has a real name between them. The list
  // breaks this with an empty path, a leading slash, steps to the parent or the same folder, a
  // doubled or trailing slash and a backslash.
  for (const char* path : {"", "/abs/a.csv", "a/../b.csv", "..", "./a.csv", "a//b.csv", "a/", "a\\b.csv"}) {
    // A new capture for each path, so that the count of 1 belongs to this path alone.
    engine::LogCapture log;
    engine::ResourcePackWriter writer;
    EXPECT_FALSE(writer.Add(path, "x")) << path;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1) << path;
  }
  engine::LogCapture log;
  EXPECT_FALSE(engine::ResourcePackWriter().Build()) << "an empty pack";
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1);
}

// Flips one bit in the first character of content, so "return 2" becomes "Return 2". The length
// stays the same and the offsets in the pack still hold; only the checksum no longer fits. The
// content has to be in the pack as plain, uncompressed text, or it is not found.
std::string Damaged(std::string bytes, const std::string& content) {
  const size_t at = bytes.find(content);
  EXPECT_NE(at, std::string::npos);
  bytes[at] ^= 0x20;
  return bytes;
}

TEST(ResourcePack, AMissingOrBrokenPackGivesOneLineAndNothing) {
  const std::string good = BuildSample();
  // No value means that the file is never written, an empty string that it is there with a length
  // of 0.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"missing", std::nullopt},
      {"empty", std::string()},
      {"not a zip", std::string("this is not a resource pack, only text")},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"cut before the end record", good.substr(0, good.size() - 10)},
  };
  for (const auto& [what, bytes] : cases) {
    test::TempDir dir;
    const std::filesystem::path path = dir.path() / "resources.broken.n";
    if (bytes) test::WriteRaw(path, *bytes);
    engine::LogCapture log;
    EXPECT_FALSE(engine::ResourcePack::Open(path)) << what;
    // Must hold before the first line is read. That line has to name the file, as the caller gets
    // no other reason.
    ASSERT_EQ(log.CountAt(engine::LogLevel::Error), 1) << what;
    EXPECT_NE(log.Lines()[0].text.find(path.string()), std::string::npos) << what;
  }
}

TEST(ResourcePack, ADamagedAssetGivesOneLineAndNothingWhileTheOthersStillLoad) {
  PackFile file(Damaged(BuildSample(), "return 2"));
  auto pack = engine::ResourcePack::Open(file.path);
  // Opening succeeds because damage inside an entry shows only when that entry is read.
  ASSERT_TRUE(pack);
  engine::LogCapture log;
  EXPECT_FALSE(pack->LoadText("b_second"));
  // Counted before LoadAllTexts, which comes across the damaged script again.
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1);
  const std::vector<engine::TextAsset> scripts = pack->LoadAllTexts("Lua");
  ASSERT_EQ(scripts.size(), 1u) << "the damaged script is left out";
  EXPECT_EQ(scripts[0].name, "a_first");
  EXPECT_EQ(pack->LoadText("ModelData")->text, "id,Name\r1,Trex");
}

// A pack is data from outside: what it would unpack to is capped per entry, for all entries together
// and in the number of entries; a pack above a cap does not open, with one line.
TEST(ResourcePack, APackThatWouldUnpackPastItsLimitsDoesNotOpen) {
  // Small limits keep the packs small. Each case below goes over just one of them.
  const engine::ResourcePackLimits limits{.maxEntryBytes = 1000, .maxPackBytes = 2500, .maxEntries = 4};
  const std::string kilobyte(1000, 'k');
  struct Case {
    const char* label;
    std::vector<test::DeflatedEntry> entries;
    const char* reason;
  };
  // The first case has 1001 bytes in one entry. The second has three entries of 1000, each allowed
  // by itself, but 3000 together. The third has 5 entries of one byte, far below both size limits.
  const std::vector<Case> cases = {
      {"one entry too large", {{"Lua/bomb.lua", kilobyte + "x"}}, "above the limit of 1000"},
      {"too much together",
       {{"Lua/a.lua", kilobyte}, {"Lua/b.lua", kilobyte}, {"Lua/c.lua", kilobyte}},
       "the entries unpack to more than 2500 bytes"},
      {"too many entries",
       {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}, {"e.txt", "e"}},
       "5 entries, above the limit of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PackFile file(test::DeflatedPack(c.entries));
    engine::LogCapture log;
    EXPECT_FALSE(engine::ResourcePack::Open(file.path, limits));
    ASSERT_EQ(log.CountAt(engine::LogLevel::Error), 1);
    EXPECT_NE(log.Lines()[0].text.find(c.reason), std::string::npos) << log.Lines()[0].text;
  }
  // The limits themselves are still allowed: 1000 + 1000 + 250 + 250 makes 2500. A comparison that
  // refused equality would fail here.
  const std::string quarter(250, 'q');
  PackFile fits(
      test::DeflatedPack({{"Lua/a.lua", kilobyte}, {"Lua/b.lua", kilobyte}, {"c.txt", quarter}, {"d.txt", quarter}}));
  engine::LogCapture log;
  const auto pack = engine::ResourcePack::Open(fits.path, limits);
  ASSERT_TRUE(pack) << "right at every cap: an entry of 1000 bytes, 2500 in all, 4 entries";
  EXPECT_EQ(pack->LoadAllTexts().size(), 4u);
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 0);
}

// The directory lies: it claims a few bytes for an entry that unpacks to far more. Reading stops at the
// cap, whatever the claim, and the other entries still load.
TEST(ResourcePack, AnEntryUnpackingPastTheCapIsNotReadWhateverItsDirectoryClaims) {
  const engine::ResourcePackLimits limits{.maxEntryBytes = 64 * 1024, .maxPackBytes = 1 << 20, .maxEntries = 10};
  // The first entry unpacks to 1048576 bytes, 16 times the entry limit of 65536, but claims 100.
  // Going by the claims, both entries together stay far below the pack limit.
  PackFile file(test::DeflatedPack({{"Lua/bomb.lua", std::string(1 << 20, '\0'), 100}, {"Lua/fine.lua", "return 1"}}));
  const auto pack = engine::ResourcePack::Open(file.path, limits);
  ASSERT_TRUE(pack) << "the directory's sizes fit";
  engine::LogCapture log;
  EXPECT_FALSE(pack->LoadBytes("Lua/bomb.lua"));
  // Counted before LoadAllTexts, which tries the oversized entry a second time.
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1);
  const std::vector<engine::TextAsset> scripts = pack->LoadAllTexts("Lua");
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].text, "return 1");
}

// What a pack's directory holds besides assets: folder entries are no assets, and an entry packed in a
// way the library cannot unpack is not read, with one line. A name given twice is no pack at all.
TEST(ResourcePack, FolderEntriesAreNoAssetsAndAnEntryPackedByAnUnknownMethodIsNotRead) {
  PackFile file(
      test::DeflatedPack({{"Lua/", ""}, {"Lua/a.txt", "first"}, {"Lua/odd.txt", "packed oddly", std::nullopt, 85}}));
  engine::LogCapture log;
  const auto pack = engine::ResourcePack::Open(file.path);
  ASSERT_TRUE(pack);
  // The list comes from the directory, so an entry that cannot be unpacked is still named; the
  // folder entry is not.
  EXPECT_EQ(pack->AssetNames(), (std::vector<std::string>{"Lua/a.txt", "Lua/odd.txt"}));
  EXPECT_EQ(pack->LoadText("a")->text, "first");
  EXPECT_FALSE(pack->LoadBytes("Lua/odd.txt"));
  ASSERT_EQ(log.CountAt(engine::LogLevel::Error), 1);
  EXPECT_NE(log.Lines()[0].text.find("Lua/odd.txt not read"), std::string::npos) << log.Lines()[0].text;

  // The second entry appears under the first one's name. A lookup by name could not tell the two
  // apart, so the pack is refused as a whole.
  PackFile twice(
      test::DeflatedPack({{"Lua/a.txt", "first"}, {"Lua/b.txt", "second", std::nullopt, std::nullopt, "Lua/a.txt"}}));
  // The capture still holds the line about odd.txt, which would make the count below 2.
  log.Clear();
  EXPECT_FALSE(engine::ResourcePack::Open(twice.path));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1);
}

// The dependencies are walked level by level, skipping packs already met and the pack asked about.
// For "a" the first level gives b and c; c then adds d, as b is known, and d leads back to a,
// which is left out. Because of that skipping the circles a-c-d and x-y come to an end.
TEST(PackManifest, GivesEveryDependencyOnceNearestFirst) {
  engine::PackManifest manifest;
  manifest.SetDependencies("a", {"b", "c"});
  manifest.SetDependencies("c", {"b", "d"});
  manifest.SetDependencies("d", {"a"});
  manifest.SetDependencies("x", {"y"});
  manifest.SetDependencies("y", {"x"});
  manifest.SetDependencies("b", {});
  EXPECT_EQ(manifest.GetAllDependencies("a"), (std::vector<std::string>{"b", "c", "d"}));
  EXPECT_EQ(manifest.GetAllDependencies("c"), (std::vector<std::string>{"b", "d", "a"}));
  EXPECT_EQ(manifest.GetAllDependencies("x"), (std::vector<std::string>{"y"}));
  EXPECT_TRUE(manifest.GetAllDependencies("b").empty());
  // A pack the manifest does not know has no dependencies, just like "b", which is listed with
  // none.
  EXPECT_TRUE(manifest.GetAllDependencies("unlisted").empty());
  EXPECT_EQ(manifest.GetDirectDependencies("c"), (std::vector<std::string>{"b", "d"}));
  // "b" was set last but comes second, so the names are sorted and not in the order they were
  // added.
  EXPECT_EQ(manifest.GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c", "d", "x", "y"}));
}

TEST(PackManifest, TravelsInItsOwnPack) {
  engine::PackManifest manifest;
  manifest.SetDependencies("resources.ui.panel.n", {"resources.atlas.n"});
  // A pack without dependencies has to survive the trip too; the comparison of the two texts
  // covers it.
  manifest.SetDependencies("resources.atlas.n", {});
  engine::ResourcePackWriter writer;
  ASSERT_TRUE(writer.Add(engine::PackManifest::assetName, manifest.ToText()));
  PackFile file(writer.Build().value_or(""));
  auto pack = engine::ResourcePack::Open(file.path);
  ASSERT_TRUE(pack);
  const std::optional<engine::PackManifest> loaded = engine::PackManifest::Load(*pack);
  ASSERT_TRUE(loaded);
  // Compares the written forms, so this also needs ToText to give the same text for the same
  // content.
  EXPECT_EQ(loaded->ToText(), manifest.ToText());
  EXPECT_EQ(loaded->GetAllDependencies("resources.ui.panel.n"), (std::vector<std::string>{"resources.atlas.n"}));
}

TEST(PackManifest, RefusesAMalformedManifestWithOneLine) {
  // In turn: no text, a list as the root, a list for packs, a string for the dependencies, a
  // number among them, and a key that is not known. The last shows that an extra key is refused,
  // so a new key in the format needs a change to Parse first.
  for (const char* text : {"", "[]", "{\"packs\": []}", "{\"packs\": {\"a\": \"b\"}}", "{\"packs\": {\"a\": [1]}}",
                           "{\"packs\": {}, \"more\": 1}"}) {
    engine::LogCapture log;
    EXPECT_FALSE(engine::PackManifest::Parse(text, "manifest")) << text;
    EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1) << text;
  }
  // This pack is in order but has no manifest. That counts as an error with a line in the log,
  // unlike a missing asset asked for through LoadBytes.
  engine::ResourcePackWriter writer;
  writer.Add("Other.json", "{}");
  PackFile file(writer.Build().value_or(""));
  auto pack = engine::ResourcePack::Open(file.path);
  ASSERT_TRUE(pack);
  engine::LogCapture log;
  EXPECT_FALSE(engine::PackManifest::Load(*pack));
  EXPECT_EQ(log.CountAt(engine::LogLevel::Error), 1);
}

}  // namespace
