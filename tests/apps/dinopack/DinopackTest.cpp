/*
 * Runs the dinopack command line tool in-process on a small throwaway project and checks the
 * releases it writes. A test creates a Project, which lays out assets and generates a key pair,
 * then calls Build and reads the output folder back. The packs are unzipped, hashed and opened
 * with the same classes the game code provides, so the tool and its readers are held to one
 * format. Further tests cover version numbers between releases, repeatable output and the exit
 * codes: 1 for a failed run, 2 for bad arguments.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BundleHotFix/ReleaseSignature.h"
#include "BundleHotFix/ResourcesInfoData.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "dinopack/Dinopack.h"
#include "engine/assets/PackManifest.h"
#include "engine/assets/ResourcePack.h"

namespace {

namespace fs = std::filesystem;
using BundleHotFix::ResourcesInfoData;

// What a caller of the tool would see: the exit code and the two output streams, kept apart so
// that error text can be checked alone.
struct Outcome {
  int code = 0;
  std::string out;
  std::string err;
};

// Puts the program name in front, as a shell would, so {"publish"} arrives as two arguments. The
// argv pointers refer to the strings in args, which must not change once they are collected.
Outcome RunTool(std::vector<std::string> args) {
  args.insert(args.begin(), "dinopack");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int code = dinopack::Run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

std::string Gunzip(const std::string& gz) {
  z_stream stream{};
  // 15 is zlib's largest window, and adding 16 makes it expect a gzip header and trailer instead
  // of a zlib one.
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  stream.avail_in = static_cast<uInt>(gz.size());
  std::string out;
  std::array<char, 4096> buffer{};
  int result = Z_OK;
  // Each round refills the buffer from the start and appends only the bytes written, its size less
  // avail_out. Complete input ends the loop with Z_STREAM_END; cut-off input ends it with an error
  // once no progress is possible, and the check after the loop reports that.
  while (result == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = buffer.size();
    result = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  inflateEnd(&stream);
  EXPECT_EQ(result, Z_STREAM_END);
  return out;
}

std::string Sha256Hex(const std::string& bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Room for two hex digits and the terminating null.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    hex += pair;
  }
  return hex;
}

// A project: assets/Resources with the three game folders and one extra listed folder outside it,
// plus a key pair.
class Project {
 public:
  // The expected pack names, versions and asset lists in the tests follow from exactly these
  // files; adding one here changes them.
  Project() {
    Put("assets/Resources/Data/CSV/ModelData.csv", "id,PrefabName\r1,Dino_Trex");
    Put("assets/Resources/Data/CSV/AINameData.csv", "id,Name\r1,Rex");
    Put("assets/Resources/UI/Panel/MainPanel.json", R"({"name": "MainPanel"})");
    Put("assets/Resources/Lua/a_first.lua", "return 1");
    // A hidden file inside a packed folder, which must not get into the Lua pack.
    Put("assets/Resources/Lua/.swap", "editor litter");
    // Lies under Resources but in none of the packed folders, so no pack is expected for it.
    Put("assets/Resources/Data/JSON/PlayerData.json", "{}");
    // The listed path is relative to assets, not to assets/Resources, which is where the Cube
    // prefab is put.
    Put("assets/Resources/HotFixConfig.json", R"({"assetDirectoryList": [{"path": "BundleHotFix/Example/Prefab"}]})");
    Put("assets/BundleHotFix/Example/Prefab/Cube.prefab", R"({"name": "Cube"})");
    // Build reads keys/release.key, so the pair has to exist before any test builds.
    EXPECT_EQ(RunTool({"keygen", "--out", Path("keys")}).code, 0);
  }
  void Put(const std::string& file, const std::string& text) {
    fs::create_directories((dir_.path() / file).parent_path());
    test::WriteRaw(dir_.path() / file, text);
  }
  std::string Path(const std::string& relative) const { return (dir_.path() / relative).string(); }
  // Paths are relative to the project folder. The extra arguments go at the end and are passed on
  // as they are, so paths among them must already be full ones.
  Outcome Build(const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"build",   "--assets", Path("assets/Resources"), "--out",
                                  Path(out), "--key",    Path("keys/release.key")};
    args.insert(args.end(), more.begin(), more.end());
    return RunTool(args);
  }
  std::string Read(const std::string& relative) const { return test::ReadRaw(dir_.path() / relative); }
  // Reads the release's list with the game's own parser, so a list the game could not load fails
  // here.
  ResourcesInfoData List(const std::string& release) const {
    ResourcesInfoData list;
    EXPECT_TRUE(list.InitFromPath(Path(release + "/ResourceInfoData.csv")));
    return list;
  }
  // Row ids start at 1 and run up to and including DataRow. Keying by bundle name makes the
  // comparison independent of the row order.
  std::map<std::string, int> Versions(const std::string& release) const {
    ResourcesInfoData list = List(release);
    std::map<std::string, int> versions;
    for (int id = 1; id <= list.DataRow; ++id) versions[list.GetBundleName(id)] = list.GetVersionCode(id);
    return versions;
  }

 private:
  test::TempDir dir_;
};

TEST(Dinopack, KeygenWritesAPrivateKeyOnlyItsOwnerReadsAndNeverReplacesIt) {
  Project project;
  struct stat info {};
  ASSERT_EQ(::stat(project.Path("keys/release.key").c_str(), &info), 0);
  // The mask drops the file type bits; 0600 means read and write for the owner and nothing for
  // others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string pub = project.Read("keys/release.pub");
  EXPECT_EQ(pub.size(), 45u) << "44 Base64 characters and a line feed";
  // The stored public key must be the one derived from the private key; substr leaves out the line
  // feed.
  EXPECT_EQ(BundleHotFix::ReleaseSignature::PublicKeyOf(project.Read("keys/release.key")), pub.substr(0, 44));

  const std::string key = project.Read("keys/release.key");
  // A second keygen into the same folder must fail and leave the key byte for byte as it was,
  // since a replaced key could no longer sign for the public key already handed out.
  const Outcome again = RunTool({"keygen", "--out", project.Path("keys")});
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(project.Read("keys/release.key"), key);
}

TEST(Dinopack, BuildsASignedReleaseOfEveryPackedFolder) {
  Project project;
  const Outcome built = project.Build("r2");
  ASSERT_EQ(built.code, 0) << built.err;
  EXPECT_EQ(project.Read("r2/resVer.txt"), "2\n1.0.0\n") << "one above a fresh install";

  const std::string listText = project.Read("r2/ResourceInfoData.csv");
  // The list starts with a UTF-8 byte order mark, and its rows are separated by a bare carriage
  // return, as in the project's CSV files.
  EXPECT_TRUE(
      listText.starts_with("\xEF\xBB\xBF"
                           "id,bundleName,versionCode,crc,hashCode\r1,"));
  // One signature covers both resVer.txt and the list, so both texts go into the check.
  EXPECT_TRUE(BundleHotFix::ReleaseSignature::Verify(project.Read("keys/release.pub"), project.Read("r2/resVer.txt"),
                                                     listText, project.Read("r2/ResourceInfoData.csv.sig")));
  // A pack is named after its folder, in lower case with dots for slashes and .n at the end:
  // BundleHotFix/Example/Prefab becomes bundlehotfix.example.prefab.n. Bundle is the pack that
  // holds the manifest. With no previous release, each version starts at 1.
  EXPECT_EQ(project.Versions("r2"), (std::map<std::string, int>{{"Bundle", 1},
                                                                {"bundlehotfix.example.prefab.n", 1},
                                                                {"resources.data.csv.n", 1},
                                                                {"resources.lua.n", 1},
                                                                {"resources.ui.panel.n", 1}}));

  ResourcesInfoData list = project.List("r2");
  test::TempDir unpacked;
  std::map<std::string, std::vector<std::string>> assets;
  for (int id = 1; id <= list.DataRow; ++id) {
    const std::string name = list.GetBundleName(id);
    const std::string pack = Gunzip(project.Read("r2/" + name + ".gz"));
    // Hash and checksum are taken over the unpacked bytes, not over the .gz file that is stored in
    // the release.
    EXPECT_EQ(list.GetHashCode(id), Sha256Hex(pack)) << name;
    EXPECT_EQ(list.GetCRC(id), std::to_string(crc32(0, reinterpret_cast<const Bytef*>(pack.data()), pack.size())))
        << name;
    // ResourcePack opens files, so the unpacked bytes are written to a folder of their own first.
    test::WriteRaw(unpacked.path() / name, pack);
    auto opened = engine::ResourcePack::Open(unpacked.path() / name);
    ASSERT_TRUE(opened) << name;
    assets[name] = opened->AssetNames();
  }
  // Names come out sorted, although ModelData.csv was written first, and they keep their case.
  // Files from Resources are named relative to it, while the extra folder's file below keeps its
  // path from assets.
  EXPECT_EQ(assets["resources.data.csv.n"],
            (std::vector<std::string>{"Data/CSV/AINameData.csv", "Data/CSV/ModelData.csv"}));
  EXPECT_EQ(assets["resources.lua.n"], (std::vector<std::string>{"Lua/a_first.lua"})) << "hidden files stay out";
  EXPECT_EQ(assets["bundlehotfix.example.prefab.n"],
            (std::vector<std::string>{"BundleHotFix/Example/Prefab/Cube.prefab"}));
  auto bundle = engine::ResourcePack::Open(unpacked.path() / "Bundle");
  ASSERT_TRUE(bundle);
  const auto manifest = engine::PackManifest::Load(*bundle);
  ASSERT_TRUE(manifest);
  // The manifest names the four content packs but not Bundle, the pack it is stored in.
  EXPECT_EQ(manifest->GetAllAssetBundles(),
            (std::vector<std::string>{"bundlehotfix.example.prefab.n", "resources.data.csv.n", "resources.lua.n",
                                      "resources.ui.panel.n"}));
}

TEST(Dinopack, ANewReleaseRaisesOnlyTheVersionsOfChangedPacks) {
  Project project;
  ASSERT_EQ(project.Build("r2").code, 0);
  // Changes the content of one file without adding or removing any, so only the CSV pack may go
  // from 1 to 2. Bundle stays at 1 as well.
  project.Put("assets/Resources/Data/CSV/ModelData.csv", "id,PrefabName\r1,Dino_Stego");
  const Outcome next = project.Build("r3", {"--previous", project.Path("r2"), "--version-name", "1.1.0"});
  ASSERT_EQ(next.code, 0) << next.err;
  // The release code is the previous one plus one, 2 + 1 = 3, while the name comes from the
  // argument.
  EXPECT_EQ(project.Read("r3/resVer.txt"), "3\n1.1.0\n");
  EXPECT_EQ(project.Versions("r3"), (std::map<std::string, int>{{"Bundle", 1},
                                                                {"bundlehotfix.example.prefab.n", 1},
                                                                {"resources.data.csv.n", 2},
                                                                {"resources.lua.n", 1},
                                                                {"resources.ui.panel.n", 1}}));
  EXPECT_EQ(project.Read("r3/resources.lua.n.gz"), project.Read("r2/resources.lua.n.gz"));

  // An added file counts as a change too: the Lua pack goes to 2. The CSV pack, unchanged since
  // r3, must keep the 2 it had there and not fall back to 1.
  project.Put("assets/Resources/Lua/b_second.lua", "return 2");
  ASSERT_EQ(project.Build("r9", {"--previous", project.Path("r3"), "--version-code", "9"}).code, 0);
  EXPECT_EQ(project.Read("r9/resVer.txt"), "9\n1.1.0\n") << "the name stays the previous release's";
  const auto versions = project.Versions("r9");
  EXPECT_EQ(versions.at("resources.lua.n"), 2);
  EXPECT_EQ(versions.at("resources.data.csv.n"), 2);
}

TEST(Dinopack, TheSameInputGivesTheSameBytes) {
  Project project;
  ASSERT_EQ(project.Build("a").code, 0);
  ASSERT_EQ(project.Build("b").code, 0);
  // Compares the releases file by file, so a timestamp or an unstable order in a pack, the list or
  // the signature would show.
  for (const auto& entry : fs::directory_iterator(project.Path("a"))) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(project.Read("a/" + name), project.Read("b/" + name)) << name;
  }
  // Five packs, resVer.txt, the list and its signature make eight, so the loop above cannot have
  // passed on an empty folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(project.Path("a")), fs::directory_iterator()), 8);
}

TEST(Dinopack, BadArgumentsGiveOneLineAndCodeTwo) {
  Project project;
  ASSERT_EQ(project.Build("r2").code, 0);
  // In order: no command, an unknown one, keygen without --out, build without --key, a missing
  // assets folder, a version name with a letter, version code 0, and a code equal to the previous
  // release's 2, which is not an increase.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"publish"},
      {"keygen"},
      {"build", "--assets", project.Path("assets/Resources"), "--out", project.Path("x")},
      {"build", "--assets", project.Path("nowhere"), "--out", project.Path("x"), "--key",
       project.Path("keys/release.key")},
      {"build", "--assets", project.Path("assets/Resources"), "--out", project.Path("x"), "--key",
       project.Path("keys/release.key"), "--version-name", "1.x"},
      {"build", "--assets", project.Path("assets/Resources"), "--out", project.Path("x"), "--key",
       project.Path("keys/release.key"), "--version-code", "0"},
      {"build", "--assets", project.Path("assets/Resources"), "--out", project.Path("x"), "--key",
       project.Path("keys/release.key"), "--previous", project.Path("r2"), "--version-code", "2"},
  };
  for (const auto& args : cases) {
    const Outcome outcome = RunTool(args);
    // back() on an empty vector is undefined, so the first case needs a label of its own.
    const std::string shown = args.empty() ? "(none)" : args.back();
    EXPECT_EQ(outcome.code, 2) << shown;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << shown << ": " << outcome.err;
    // The arguments must be refused before the output folder is created.
    EXPECT_FALSE(fs::exists(project.Path("x"))) << shown;
  }
  // Asking for help is no error: the text goes to the normal output and the code is 0.
  const Outcome help = RunTool({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("A release in three commands"), std::string::npos);
}

TEST(Dinopack, AKeyThatIsNotAReleaseKeyStopsTheBuild) {
  Project project;
  project.Put("keys/other.key", "not a key");
  // The arguments are well formed and the file exists; only its content is wrong, so the code is 1
  // and not 2.
  const Outcome outcome = RunTool({"build", "--assets", project.Path("assets/Resources"), "--out", project.Path("x"),
                                   "--key", project.Path("keys/other.key")});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_FALSE(fs::exists(project.Path("x")));
}

}  // namespace

namespace {

TEST(Dinopack, ABadSettingOrABrokenPreviousReleaseStopsTheBuild) {
  // Folders that climb out of assets, contain . or .. steps, a space or a backslash. The last one
  // reaches the config file as two backslashes, which JSON reads as one.
  for (const char* folder : {"../outside", "Resources/../Lua", "Resources/./Lua", "With Space", "Resources\\\\Lua"}) {
    Project project;
    project.Put("assets/Resources/HotFixConfig.json",
                std::string(R"({"assetDirectoryList": [{"path": ")") + folder + R"("}]})");
    const Outcome outcome = project.Build("x");
    EXPECT_EQ(outcome.code, 1) << folder;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << folder << ": " << outcome.err;
    EXPECT_FALSE(fs::exists(project.Path("x"))) << folder;
  }
  // An empty file, one without the name line, one whose code is no number, and one whose name is
  // no version.
  for (const char* resVer : {"", "5\n", "five\n1.0.0\n", "5\nbeta\n"}) {
    // A new project for each case, because the broken resVer.txt overwrites the one in r2.
    Project project;
    ASSERT_EQ(project.Build("r2").code, 0);
    project.Put("r2/resVer.txt", resVer);
    EXPECT_EQ(project.Build("x", {"--previous", project.Path("r2")}).code, 1) << resVer;
    EXPECT_FALSE(fs::exists(project.Path("x"))) << resVer;
  }
}

}  // namespace
