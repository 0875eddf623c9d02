// A headless run ends with the player's last result on disk, however slow the disk, and a disk that
// never answers holds the end for a bounded time only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "common/Deadline.h"
#include "common/StuckDisk.h"
#include "common/TestFiles.h"
#include "common/TestWorld.h"
#include "dinoherd/GameHost.h"
#include "engine/io/SaveWriter.h"
#include "engine/log/Log.h"
#include "foundation/GameRoot.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

dinoherd::Options HeadlessRun(const fs::path& data) {
  dinoherd::Options options;
  options.headless = true;
  options.frames = 30;
  options.dataDir = data.string();
  return options;
}

// What the save at quitting writes: the mission tracker's slots, which the profile's template lacks.
bool HoldsTheQuitSave(const fs::path& data) {
  const auto profile = nlohmann::json::parse(test::ReadRaw(data / "PlayerData"), nullptr, false);
  const auto settings = nlohmann::json::parse(test::ReadRaw(data / "SettingJsonData"), nullptr, false);
  return profile.is_object() && profile["missionInfo"]["countList"].size() == 32 && settings.is_object() &&
         settings.contains("sensitivity");
}

TEST(GameHostSaves, TheEndOfAHeadlessRunWaitsForASlowDisk) {
  test::Deadline deadline;
  test::TempDir data;
  test::StuckDisk disk;
  disk.SetDelay(150ms);
  {
    dinoherd::GameHost host(HeadlessRun(data.path()));
    host.engine().Get<GameRoot>().saves().SetBeforeWrite(disk.Hook());
    ASSERT_EQ(host.Run(), 0);
  }
  EXPECT_TRUE(HoldsTheQuitSave(data.path()));
  EXPECT_GE(disk.Arrived().size(), 2u) << "the saves went through the slow disk";
}

TEST(GameHostSaves, AStuckDiskHoldsTheEndForTheLimitOnlyAndNamesTheFilesLeft) {
  test::Deadline deadline;
  engine::LogCapture log;
  test::TempDir data;
  test::StuckDisk disk;
  disk.Stick();
  auto host = std::make_unique<dinoherd::GameHost>(HeadlessRun(data.path()));
  engine::SaveWriter& saves = host->engine().Get<GameRoot>().saves();
  saves.SetBeforeWrite(disk.Hook());
  saves.SetWaitLimit(300ms);
  ASSERT_EQ(host->Run(), 0) << "the frames ran with the disk stuck";
  const auto started = std::chrono::steady_clock::now();
  host.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  for (const char* name : {"PlayerData", "SettingJsonData"}) {
    EXPECT_EQ(log.Count("save file " + (data.path() / name).string() +
                        " left unwritten: the disk did not finish within 0.3 s"),
              1)
        << name;
  }

  // Let go, the writer's thread still writes what it holds before the process would end.
  disk.Free();
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (!HoldsTheQuitSave(data.path()) && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(HoldsTheQuitSave(data.path()));
}

}  // namespace
