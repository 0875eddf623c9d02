#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/TestWorld.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/DeviceInfo.h"

namespace {

namespace fs = std::filesystem;

size_t FileCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  test::TempDir dir;
  const fs::path file = dir.path() / "PlayerData";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "a much longer first version"));
  ASSERT_TRUE(engine::WriteFileAtomically(file, "second"));
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_EQ(text, "second");
  EXPECT_EQ(FileCount(dir.path()), 1u);
}

TEST(AtomicFile, AFailedReplaceKeepsTheOldAndLeavesNoTemporary) {
  test::TempDir dir;
  const fs::path target = dir.path() / "occupied";
  fs::create_directories(target / "inside");  // a folder that is not empty cannot be renamed over
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomically(target, "new", &error));
  EXPECT_NE(error.find("occupied"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(FileCount(dir.path()), 1u);

  EXPECT_FALSE(engine::WriteFileAtomically(dir.path() / "no-such-folder" / "file", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, ReadingWhatIsNoFileFailsWithAReason) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "PlayerData");
  for (const char* name : {"absent", "PlayerData"}) {
    SCOPED_TRACE(name);
    std::string text = "untouched";
    std::string error;
    EXPECT_FALSE(engine::ReadWholeFile(dir.path() / name, text, &error));
    EXPECT_EQ(text, "untouched");
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST(AtomicFile, KeepAsideNeverOverwritesAnEarlierCopy) {
  test::TempDir dir;
  const fs::path file = dir.path() / "prefs.json";
  std::ofstream(file) << "first";
  const fs::path firstAside = engine::KeepAside(file);
  std::ofstream(file) << "second";
  const fs::path secondAside = engine::KeepAside(file);

  ASSERT_FALSE(firstAside.empty());
  ASSERT_FALSE(secondAside.empty());
  EXPECT_NE(firstAside, secondAside);
  EXPECT_FALSE(fs::exists(file));
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(firstAside, text));
  EXPECT_EQ(text, "first");
  ASSERT_TRUE(engine::ReadWholeFile(secondAside, text));
  EXPECT_EQ(text, "second");
}

TEST(AtomicFile, LeftoversOfWritersThatNoLongerRunAreRemoved) {
  test::TempDir dir;
  const fs::path file = dir.path() / "PlayerData";
  std::ofstream(file) << "saved";
  const std::string own = std::to_string(::getpid());
  struct Case {
    std::string name;
    bool removed;
  };
  // No process has an id this large (Linux stops at 2^22).
  const std::vector<Case> cases = {
      {"PlayerData.tmp-999999999-0", true},   {"PlayerData.tmp-999999999-17", true},
      {"PlayerData.tmp-" + own + "-0", false},  // this process may be writing it right now
      {"PlayerData.tmp-1-0", false},            // init runs, whoever it is
      {"PlayerData.tmp-999999999-", false},     {"PlayerData.tmp-x-1", false},
      {"PlayerData.tmp-999999999-1a", false},   {"Other.tmp-999999999-0", false},
      {"PlayerData.corrupt-20240101T000000Z", false},
  };
  for (const Case& c : cases) std::ofstream(dir.path() / c.name) << "half";
  EXPECT_EQ(engine::RemoveLeftoverTemporaries(file), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path() / c.name), !c.removed) << c.name;
  std::string text;
  ASSERT_TRUE(engine::ReadWholeFile(file, text));
  EXPECT_EQ(text, "saved");
  EXPECT_EQ(engine::RemoveLeftoverTemporaries(dir.path() / "absent" / "PlayerData"), 0);
}

TEST(AtomicFile, AWriterKilledHalfWayLeavesTheOldFileAndALeftoverTheNextStartRemoves) {
  test::TempDir dir;
  const fs::path file = dir.path() / "SettingJsonData";
  ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
  const std::string large(64u << 20, 'n');
  for (int attempt = 0; attempt < 20; ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      engine::WriteFileAtomically(file, large);
      ::_exit(0);
    }
    // Kill it as soon as its temporary file shows; a quick child may have finished before that.
    bool seen = false;
    for (int wait = 0; wait < 5000 && !seen; ++wait) {
      for (const auto& entry : fs::directory_iterator(dir.path())) seen |= entry.path().filename() != file.filename();
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string text;
    ASSERT_TRUE(engine::ReadWholeFile(file, text));
    if (!WIFSIGNALED(status) || FileCount(dir.path()) == 1) {
      ASSERT_TRUE(engine::WriteFileAtomically(file, "old"));
      continue;
    }
    EXPECT_EQ(text, "old") << "the kill came before the rename";
    EXPECT_EQ(engine::RemoveLeftoverTemporaries(file), 1);
    EXPECT_EQ(FileCount(dir.path()), 1u);
    return;
  }
  GTEST_SKIP() << "the child finished its write before it could be killed, 20 times";
}

TEST(DeviceInfo, UniqueIdentifierIsStableHexAndCanBeOverridden) {
  test::TempDir dir;
  engine::DeviceInfo device(dir.path());
  const std::string id = device.UniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(engine::DeviceInfo(dir.path()).UniqueIdentifier(), id);

  device.OverrideUniqueIdentifier("test-device");
  EXPECT_EQ(device.UniqueIdentifier(), "test-device");
}

}  // namespace
