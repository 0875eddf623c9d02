/*
 * Takes a resource release along its whole way: the pack tool makes a key pair and builds the
 * packs, a local HTTP server hands them out, and a headless GameHost boots with the server's
 * address and the public key. The checks then look at the game from several sides: the active
 * scene, the load type, the names in play, the log file and the requests the server counted. The
 * order of the steps is fixed, as the build needs the keys, the server needs the release folder
 * and the game needs the server's address.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BundleHotFix/HotFixConfig.h"
#include "BundleHotFix/Loom.h"
#include "BundleHotFix/UpdateAssetBundle.h"
#include "arena/DinasourGroup.h"
#include "arena/GameControl.h"
#include "boot/ResourceMgr.h"
#include "common/TestFiles.h"
#include "common/TestHttpServer.h"
#include "common/TestWorld.h"
#include "data/AINameData.h"
#include "dinoherd/GameHost.h"
#include "dinopack/Dinopack.h"
#include "engine/assets/SceneManager.h"

namespace {

namespace fs = std::filesystem;

// Calls the tool's entry point in this process with a command line made by hand, where the first
// argument is the program name. The pointers in argv refer to the strings in args, which outlive
// the call. ASSERT_EQ leaves only this helper, so after a failed run the calling test still goes
// on.
void RunDinopack(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"dinopack"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(dinopack::Run(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
}

// The operator changes the rival-name table and replaces the scripts, builds a release with the pack
// tool and serves it; the game boots against the server, updates and plays on the new packs.
TEST(HotUpdate, AReleaseBuiltByThePackToolUpdatesTheGameItsTablesAndItsScripts) {
  test::TempDir work;
  const fs::path resources = work.path() / "Resources";
  // The changes below are made to a copy, since the assets folder itself is shared with the other
  // tests.
  fs::copy(test::GameAssetsDir() / "Resources", resources, fs::copy_options::recursive);
  // Both language columns carry a prefix of their own, so the name check further down holds
  // whichever language the game picks.
  test::WriteRaw(resources / "Data/CSV/AINameData.csv",
                 "id,cn,es\r\n1,补丁龙甲,Patched One\r\n2,补丁龙乙,Patched Two\r\n3,补丁龙丙,Patched Three");
  // With the copied scripts gone the probe is the one script in the release, and a line from a
  // built-in script could only come from outside the packs.
  for (const auto& script : fs::directory_iterator(resources / "Lua")) fs::remove(script.path());
  test::WriteRaw(resources / "Lua/HotFixProbe.lua", "game.log(\"a script from the update pack ran\")\n");
  RunDinopack({"keygen", "--out", (work.path() / "keys").string()});
  RunDinopack({"build", "--assets", resources.string(), "--out", (work.path() / "release").string(), "--key",
               (work.path() / "keys/release.key").string()});
  test::TestHttpServer server(work.path() / "release");

  // The game starts with an empty data folder, so packs found there afterwards come from this
  // update.
  test::TempDir data;
  dinoherd::Options options;
  options.headless = true;
  options.frames = 120;
  options.dataDir = data.path().string();
  options.updateServer = server.BaseUrl();
  // The option takes the key's text, not the path of its file.
  options.updateKey = test::ReadRaw(work.path() / "keys/release.pub");
  {
    // The host has a scope of its own, so it is gone before dinoherd.log is read below.
    dinoherd::GameHost host(options);
    testing::internal::CaptureStdout();
    EXPECT_EQ(host.Run(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(host.engine().Get<engine::SceneManager>().ActiveSceneName(), "MainScene");
    EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::AssetBundle);
    std::vector<std::string> rivals;
    // The herd with groupId 0 is left out, as its name is not expected to come from the table;
    // empty slots are skipped.
    for (const auto& group : GameControl::Instance()->groupList) {
      if (group && group->groupId != 0) rivals.push_back(group->nickName);
    }
    // Without a rival the loop below would check nothing and still pass.
    ASSERT_FALSE(rivals.empty());
    for (const std::string& name : rivals) {
      EXPECT_TRUE(name.starts_with("补丁龙") || name.starts_with("Patched")) << name << " is not from the new table";
    }
  }
  const std::string log = test::ReadRaw(data.path() / "dinoherd.log");
  // The first text says that the resource update is complete, the second names AssetBundle as the
  // way resources are loaded.
  EXPECT_NE(log.find("完成资源更新"), std::string::npos);
  EXPECT_NE(log.find("资源加载方式 AssetBundle"), std::string::npos);
  EXPECT_NE(log.find("a script from the update pack ran"), std::string::npos);
  EXPECT_EQ(log.find("Seasonal names"), std::string::npos) << "the built-in script is not run in pack mode";
  EXPECT_GT(server.CountRequests("GET", "/resources.data.csv.n.gz"), 0);
  // The server hands out names ending in .gz, while the file kept in the data folder has lost that
  // ending.
  EXPECT_TRUE(fs::exists(data.path() / "ServerExtensionData/resources.lua.n"));
}

// An update that takes seconds of real time (a slow server) ends before the boot's limit starts: the
// game comes up on the new packs, and meanwhile the update's progress reaches standard error once a second.
TEST(HotUpdate, ALongUpdateStillBootsIntoTheMainSceneAndShowsItsProgressOnStandardError) {
  test::TempDir work;
  RunDinopack({"keygen", "--out", (work.path() / "keys").string()});
  RunDinopack({"build", "--assets", (test::GameAssetsDir() / "Resources").string(), "--out",
               (work.path() / "release").string(), "--key", (work.path() / "keys/release.key").string()});
  test::TestHttpServer server(work.path() / "release");
  // The fault holds for this one path, and times stays at -1, so it does not clear itself after a
  // GET.
  server.SetFault("/resources.lua.n.gz", {.stallMs = 1200});  // its HEAD and its GET: 2.4 s

  test::TempDir data;
  dinoherd::Options options;
  options.headless = true;
  options.frames = 60;
  options.dataDir = data.path().string();
  options.updateServer = server.BaseUrl();
  options.updateKey = test::ReadRaw(work.path() / "keys/release.pub");
  {
    dinoherd::GameHost host(options);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The clock runs over the whole of Run(), which is longer than the update alone and so a
    // generous bound for the number of lines.
    const auto start = std::chrono::steady_clock::now();
    const int code = host.Run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0) << err.substr(0, 2000);
    EXPECT_EQ(host.engine().Get<engine::SceneManager>().ActiveSceneName(), "MainScene");
    EXPECT_EQ(ResourceMgr::Instance()->curLoadResType, LoadResType::AssetBundle);
    size_t lines = 0;
    // Each search begins one character after the last hit, so each progress line is counted once.
    for (size_t at = err.find("dinoherd: updating the resources: "); at != std::string::npos;
         at = err.find("dinoherd: updating the resources: ", at + 1)) {
      ++lines;
    }
    // 2.4 s of stalling leave room for a line after one second and another after two. The upper
    // bound works the other way: a run of 3.5 s allows 3 lines, not 4.
    EXPECT_GE(lines, 2u) << "a line a second while the update runs";
    EXPECT_LE(static_cast<double>(lines), seconds) << "not more than once a second";
  }
}

}  // namespace
